// State of the line-printer style alpha text. It is kept from one call to
// the next, across pages and across documents: only its commands change
// the attributes, and only page starts the position on the page.
#pragma once

#include <cstdint>

namespace psdrv {

// Lines are 50 device units apart: six to the inch.
inline constexpr std::int16_t kAlphaLineHeight = 50;

struct AlphaState {
  std::int16_t alpha_top = 1;            // 1: the start-of-page definitions are due
  std::int16_t alpha_lines_left = 63;    // lines before the page ends by itself
  std::int16_t alpha_effects = 0;        // 1 bold, 2 light, 4 italic, 8 underline
  std::int16_t alpha_font = 1;           // face number
  std::int16_t alpha_size_x = 1200;      // hundredths of a point
  std::int16_t alpha_size_y = 1200;
  std::int16_t alpha_super = 0;          // 1: raised by 20 device units
  std::int16_t alpha_sub = 0;            // 1: lowered by 10 device units
  std::int16_t alpha_double = 0;         // 1: double width
  std::int16_t alpha_pitch = 0;          // 0, 2, 4 or 6
  std::int16_t alpha_window_shift = 0;   // device units escape 21 has moved this page down
};

}  // namespace psdrv
