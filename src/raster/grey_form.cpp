// The grey form, read by the preamble's grayimg: per scan line optionally
// "1 m" as in the fast form, then "0" and one sample per pixel in hex, ended
// by a single line feed. A pixel's value has plane 0 as its highest bit and
// every bit inverted, so that a pixel with all plane bits set (black) is 0;
// colour images of 3 and 4 planes turn it into a grey level through
// grey_map. A grey level of fewer bits than its sample fills the sample, so
// that its lightest level prints white. Up to 4 planes a sample is one hex digit, and a line of an odd
// number of pixels gets one more digit "0" to complete its last byte; above 4
// planes a sample is two digits.
//
// The samples of eight pixels are made at once: each plane's byte is spread
// over the eight bytes of a word, one pixel a byte, and the planes are
// shifted in one after another, so that every byte of the word ends up
// holding its pixel's value.
#include <cstring>

#include "core/driver_state.h"
#include "raster/image_data.h"
#include "raster/plane_runs.h"
#include "raster/scan_lines.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

// The bits of each byte spread over a word: the highest bit (the leftmost
// pixel) in its lowest byte, each bit as a byte 0 or 1.
struct BitSpread {
  std::uint64_t lanes[256];
  constexpr BitSpread() : lanes() {
    for (unsigned b = 0; b < 256; ++b) {
      for (unsigned k = 0; k < 8; ++k) {
        if ((b & (0x80u >> k)) != 0) lanes[b] |= std::uint64_t{1} << (8 * k);
      }
    }
  }
};
constexpr BitSpread kBitSpread;

constexpr int kPixelsPerByte = 8;
// Digits are handed to the writer in runs of about this many.
constexpr std::size_t kDigitRun = 512;

// The plane line of one plane, expanded into plane_buffer.
class PlaneBytes final : public PlaneLineWriter {
 public:
  PlaneBytes(std::uint8_t* start, std::size_t size) : at_(start), end_(start + size) {}

  void solid(bool black, std::uint16_t count) override {
    if (!room(count)) return;
    std::memset(at_, black ? 0xFF : 0x00, count);
    at_ += count;
  }
  void bytes(const std::uint8_t* data, std::uint16_t count) override {
    if (!room(count)) return;
    std::memcpy(at_, data, count);
    at_ += count;
  }
  void pattern(const std::uint8_t* data, std::uint16_t length, std::uint16_t repeats) override {
    for (std::uint16_t r = 0; r < repeats; ++r) bytes(data, length);
  }

 private:
  bool room(std::size_t count) const { return count <= static_cast<std::size_t>(end_ - at_); }

  std::uint8_t* at_;
  std::uint8_t* end_;
};

// 0 where the sample's bits already fill it (2, 4 and 8 planes, and colour
// indices through the grey map), else the shift that makes them fill it.
std::int16_t sample_shift() {
  const int planes = state.img_planes;
  if (state.img_grey == 0 || planes == 2 || planes == 4 || planes == 8) return 0;
  return static_cast<std::int16_t>(planes < kNibbleSamplePlanes ? kNibbleSamplePlanes - planes : 8 - planes);
}

// A grey level of fewer bits than its sample, spread over the whole sample:
// shifted up, with its own highest bits repeated below, so that the lightest
// level becomes the lightest sample (all bits set) and the levels between
// keep even steps. 3 planes give 0, 2, 4, 6, 9, 11, 13, 15; 5 planes give 0,
// 8, 16, ... 247, 255.
unsigned spread_over_sample(unsigned value, int planes) {
  const int shift = state.grey_shift;
  if (shift <= 0) return value & 0xFF;
  return ((value << shift) | (value >> (planes - shift))) & 0xFF;
}

void put_scan_line(std::uint16_t a) {
  img_expand_planes(a);
  ps_put_int(0);
  img_put_grey_pixels(a);
  if (state.img_planes <= kNibbleSamplePlanes && (state.img_line_width & 1) != 0) {
    static constexpr std::uint8_t kPadding = 0;
    ps_put_upper_hex_digits(&kPadding, 1);
  }
  ps_put_char('\n');
}

}  // namespace

void img_expand_planes(std::uint16_t a) {
  for (int p = 0; p < state.img_planes; ++p) {
    const std::size_t start = static_cast<std::size_t>(p) * a;
    if (start + a > kPlaneBufferSize) return;  // the header check keeps every plane inside
    PlaneBytes plane(state.plane_buffer + start, a);
    expand_plane_line(a, plane);
  }
}

void img_put_grey_pixels(std::uint16_t a) {
  const int planes = state.img_planes;
  const int width = state.img_line_width;
  const bool two_digits = planes > kNibbleSamplePlanes;
  // Up to two digits for each of the eight pixels of a step beyond the run.
  std::uint8_t digits[kDigitRun + 2 * kPixelsPerByte];
  std::size_t held = 0;
  for (int x = 0; x < width; x += kPixelsPerByte) {
    const auto byte = static_cast<std::size_t>(x / kPixelsPerByte);
    // A lane holds less than 2^7 before the last shift, so no bit crosses
    // into the next pixel's byte.
    std::uint64_t values = 0;
    for (int p = 0; p < planes; ++p) {
      const std::uint8_t bits = state.plane_buffer[static_cast<std::size_t>(p) * a + byte];
      values = (values << 1) | kBitSpread.lanes[static_cast<std::uint8_t>(~bits)];
    }
    const int pixels = width - x < kPixelsPerByte ? width - x : kPixelsPerByte;
    for (int k = 0; k < pixels; ++k) {
      unsigned value = static_cast<unsigned>(values >> (8 * k)) & 0xFF;
      if (state.img_grey == 0) value = state.grey_map[value & (kGreyMapSize - 1)];
      value = spread_over_sample(value, planes);
      if (two_digits) digits[held++] = static_cast<std::uint8_t>(value >> 4);
      digits[held++] = static_cast<std::uint8_t>(value);
    }
    if (held >= kDigitRun) {
      ps_put_upper_hex_digits(digits, held);
      held = 0;
    }
  }
  ps_put_upper_hex_digits(digits, held);
}

void img_put_grey(std::uint16_t a) {
  state.grey_shift = sample_shift();
  put_scan_lines({put_hex_form_replication, put_scan_line}, a);
}

}  // namespace psdrv
