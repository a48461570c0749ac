// What the driver last told the printer about text. -1 means nothing is
// remembered, so the next text writes that definition again.
#pragma once

#include <cstdint>

namespace psdrv {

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
