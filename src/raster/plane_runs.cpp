#include "raster/plane_runs.h"

#include <algorithm>

#include "core/driver_state.h"
#include "raster/image_reader.h"

namespace psdrv {
namespace {

// First bytes of the runs that are not solid; a solid run has some of the
// low seven bits set.
constexpr std::uint8_t kPatternRun = 0x00;
constexpr std::uint8_t kBlackBit = 0x80;
constexpr std::uint8_t kSolidCount = 0x7F;

// Where the run data lies in the scratch area: the pattern, then the bit
// string.
constexpr std::size_t kPatternAt = 0;
constexpr std::size_t kBitsAt = kImageMaxPatternLength;
constexpr std::size_t kLongestBitString = 255;  // its count is one byte
static_assert(kBitsAt + kLongestBitString <= kImageScratchSize);

// A pattern run of repeats patterns; what does not fit into the left bytes
// is cut, inside a pattern if need be. Returns the bytes covered.
std::uint16_t put_pattern_run(std::uint8_t repeats, std::uint16_t left, PlaneLineWriter& writer) {
  const auto length = static_cast<std::uint16_t>(state.img_pattern_len);
  std::uint8_t* pattern = state.img_scratch + kPatternAt;
  img_read(length, pattern);
  if (length == 0 || repeats == 0) return 0;
  const auto whole = static_cast<std::uint16_t>(std::min<int>(repeats, left / length));
  if (whole > 0) writer.pattern(pattern, length, whole);
  std::uint16_t covered = static_cast<std::uint16_t>(whole * length);
  if (whole < repeats && covered < left) {
    const auto part = static_cast<std::uint16_t>(left - covered);
    writer.bytes(pattern, part);
    covered = left;
  }
  return covered;
}

std::uint16_t put_bit_string(std::uint8_t count, std::uint16_t left, PlaneLineWriter& writer) {
  std::uint8_t* bits = state.img_scratch + kBitsAt;
  img_read(count, bits);
  const auto used = static_cast<std::uint16_t>(std::min<int>(count, left));
  if (used > 0) writer.bytes(bits, used);
  return used;
}

}  // namespace

void expand_plane_line(std::uint16_t a, PlaneLineWriter& writer) {
  std::uint16_t left = a;
  std::uint8_t first = 0;
  while (left > 0 && img_peek(first)) {
    img_read(1, &first);
    if ((first & kSolidCount) != 0) {
      const auto count = static_cast<std::uint16_t>(std::min<int>(first & kSolidCount, left));
      writer.solid((first & kBlackBit) != 0, count);
      left = static_cast<std::uint16_t>(left - count);
    } else {
      std::uint8_t count = 0;
      img_read(1, &count);
      const std::uint16_t covered = first == kPatternRun ? put_pattern_run(count, left, writer)
                                                         : put_bit_string(count, left, writer);
      left = static_cast<std::uint16_t>(left - covered);
    }
    if (state.img_ended != 0) break;
  }
  if (left > 0) writer.solid(false, left);
}

}  // namespace psdrv
