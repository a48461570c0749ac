// State of the line-printer style alpha text.
#pragma once

#include <cstdint>

namespace psdrv {

struct AlphaState {
  std::int16_t alpha_top = 1;  // 1: the start-of-page definitions are due
};

}  // namespace psdrv
