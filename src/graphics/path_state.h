// How point lists of polylines and fill areas are written.
#pragma once

#include <cstdint>

namespace psdrv {

struct PathState {
  std::int16_t subpath_mode = 0;  // 1 after the sub-path opcodes 136 and 137
};

}  // namespace psdrv
