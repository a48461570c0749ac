// The file that escape 30 is placing into the page. Every field is valid
// during one escape 30 only.
#pragma once

#include <cstdint>

namespace psdrv {

// What the first block of a file to include shows it to be.
enum IncludedKind : std::int16_t {
  kIncludedNotPostScript = 0,
  kIncludedText = 1,          // PostScript text from the first byte
  kIncludedBinaryHeader = 2,  // a binary header gives the PostScript section
};

struct IncludeState {
  std::uint16_t inc_handle = 0;  // the open file, 0 = none
  std::int16_t inc_kind = kIncludedNotPostScript;
  std::int32_t inc_start = 0;      // position of the PostScript part in the file
  std::int32_t inc_remaining = 0;  // length of the PostScript part; while copying, what is left to read
  std::int16_t inc_read = 0;       // bytes returned by the last read
  std::int16_t inc_fill = 0;       // valid bytes in file_buffer
  std::int16_t inc_box[4]{};       // bounding box in points: llx, lly, urx, ury
  // Kept after the escape, for the host's warnings: the last escape 30
  // that was asked to place a file placed it.
  std::uint8_t inc_placed = 0;
};

}  // namespace psdrv
