// The byte source of the .PFB conversion, and whether the page's current
// save level holds a downloaded font.
#pragma once

#include <cstdint>

namespace psdrv {

struct FontDownloadState {
  std::int16_t pfb_pos = 0;  // next byte of file_buffer to take
  std::int16_t pfb_len = 0;  // valid bytes in file_buffer
  // 1: a font program has been sent since the last new save level, so a
  // restore would throw it away. Cleared with the fonts' per-page bits.
  std::int16_t font_in_level = 0;
};

}  // namespace psdrv
