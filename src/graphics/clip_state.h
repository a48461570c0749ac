// The clip flag and rectangle, as the host last gave them.
#pragma once

#include <cstdint>

namespace psdrv {

struct ClipState {
  std::int16_t clip_on = 0;  // reported as word 19 of the extended inquiry
  std::int16_t clip_x0 = 0;  // corners in the order received, not sorted
  std::int16_t clip_y0 = 0;
  std::int16_t clip_x1 = 0;
  std::int16_t clip_y1 = 0;
  // 1 once opcode 129 has turned clipping on in this document; until then
  // the whole page stands for the rectangle where included files read it.
  std::int16_t clip_rect_given = 0;
};

}  // namespace psdrv
