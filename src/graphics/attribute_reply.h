// The one-word reply of the attribute calls.
#pragma once

#include <cstdint>

#include "core/driver_state.h"

namespace psdrv {

// int_out[0] = value, one word returned.
inline void reply_word(std::int16_t value) {
  state.int_out[0] = value;
  state.control[kCtlIntOutCount] = 1;
}

}  // namespace psdrv
