// The header is checked before a single byte is written: an image that the
// driver cannot write in full (too many planes, no width, a pattern longer
// than one reader block, a scan line that does not fit the plane buffer, a
// placed area beyond 16 bits) is not written at all.
#include "raster/image_header.h"

#include <algorithm>
#include <cstring>

#include "config/file_services.h"
#include "core/driver_state.h"
#include "raster/image_fit.h"
#include "raster/image_reader.h"

namespace psdrv {
namespace {

// Words 0 and 1, read first to learn the header's length.
constexpr std::uint16_t kHeaderStartBytes = 4;

// Header words after word 1, as they lie in the scratch area.
enum HeaderWord : std::size_t {
  kWordPlanes = 0,
  kWordPatternLength = 1,
  kWordPixelWidth = 2,
  kWordPixelHeight = 3,
  kWordLineWidth = 4,
  kWordLines = 5,
  kWordGreyFlag = 6,
};

// Colour index (plane 0 the highest bit, every bit inverted) to grey level,
// 0 black to 15 white.
constexpr std::uint8_t kGreyMap3[8] = {0, 12, 6, 4, 10, 8, 2, 15};
constexpr std::uint8_t kGreyMap4[16] = {0, 1, 12, 13, 4, 9, 3, 7, 8, 11, 6, 10, 2, 5, 14, 15};

// A word of the scratch area once swap_words has put it into host order.
std::int16_t scratch_word(std::size_t index) {
  const std::uint8_t* p = state.img_scratch + 2 * index;
  return static_cast<std::int16_t>(p[0] | (p[1] << 8));
}

// The fields the driver can write an image with.
bool fields_usable() {
  return state.img_planes >= 1 && state.img_planes <= kImageMaxPlanes &&
         state.img_pattern_len >= 0 && state.img_pattern_len <= kImageMaxPatternLength &&
         state.img_pixel_w > 0 && state.img_pixel_h > 0 && state.img_line_width > 0 &&
         state.img_lines > 0;
}

void load_grey_map(const std::uint8_t* map, std::size_t size) {
  std::memcpy(state.grey_map, map, std::min(size, kGreyMapSize));
}

}  // namespace

void swap_words(std::uint16_t n, std::uint8_t* words) {
  for (std::uint16_t i = 0; i < n; ++i) std::swap(words[2 * i], words[2 * i + 1]);
}

void image_read_header() {
  state.img_count = 0;
  std::uint8_t* scratch = state.img_scratch;
  // A file too short for its first two words has no header to read.
  if (file_read(state.image_file, scratch, kHeaderStartBytes) != kHeaderStartBytes) return;
  swap_words(1, scratch + 2);
  const std::int16_t length = scratch_word(1);
  // Below 8 words the header does not describe the image; the limit keeps
  // the rest of it inside the scratch area.
  if (length < kImageHeaderMinWords || length > kImageHeaderMaxWords) return;
  const auto rest_words = static_cast<std::uint16_t>(length - 2);
  const auto rest_bytes = static_cast<std::uint16_t>(2 * rest_words);
  if (file_read(state.image_file, scratch, rest_bytes) != rest_bytes) return;
  swap_words(rest_words, scratch);

  state.img_planes = scratch_word(kWordPlanes);
  state.img_pattern_len = scratch_word(kWordPatternLength);
  state.img_pixel_w = scratch_word(kWordPixelWidth);
  state.img_pixel_h = scratch_word(kWordPixelHeight);
  state.img_line_width = scratch_word(kWordLineWidth);
  state.img_lines = scratch_word(kWordLines);
  state.img_grey =
      length > kImageHeaderMinWords && (scratch_word(kWordGreyFlag) & 1) != 0 ? 1 : 0;
  if (!fields_usable()) return;

  if (state.img_planes > 1) {
    const int plane_line = (state.img_line_width + 7) / 8;
    if (plane_line * state.img_planes > static_cast<int>(kPlaneBufferSize)) return;
    if (state.img_grey == 0) {
      if (state.img_planes == 3) {
        load_grey_map(kGreyMap3, sizeof kGreyMap3);
      } else if (state.img_planes == 4) {
        load_grey_map(kGreyMap4, sizeof kGreyMap4);
      } else {
        state.img_grey = 1;
      }
    }
  }

  img_prime();
  if (state.img_count > 0 && !image_fit()) state.img_count = 0;
}

}  // namespace psdrv
