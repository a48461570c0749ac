// What the driver last told the printer about text. kNothingSent means
// nothing is remembered, so the next text writes that definition again.
#pragma once

#include <cstdint>

namespace psdrv {

// Nothing remembered: a value that no text attribute can take (a rotation of
// -1 degree is a real one).
inline constexpr std::int16_t kNothingSent = -32768;
// Neither false nor true: the next text writes its /mpf definition.
inline constexpr std::int16_t kMpfNotSent = 2;

struct TextCacheState {
  std::int16_t sent_font = 0;
  std::int16_t sent_mpf = 0;        // 1 true, 0 false, 2 none written yet
  std::int16_t sent_size_mode = 0;
  std::int16_t sent_xscale = 0;
  std::int16_t sent_yscale = 0;
  std::int16_t sent_rotation = 0;
  std::int16_t sent_halign = 0;
  std::int16_t sent_valign = 0;
  std::int16_t sent_underline = 0;
};

}  // namespace psdrv
