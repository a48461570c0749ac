// The driver's copies of the call arrays and the fields of the entry.
#pragma once

#include <cstdint>

#include "core/call_arrays.h"
#include "core/limits.h"

namespace psdrv {

struct CallState {
  ParamBlock params{};                         // the host's five pointers, this call
  std::int16_t control[kControlWords]{};       // copy of the host's control array
  std::int16_t int_in[kMaxIntIn]{};            // copy of the host's integer input
  Point pts_in[kMaxPtsIn]{};                   // copy of the host's point input
  std::int16_t int_out[kIntOutWords]{};        // first control[4] words go back
  Point pts_out[kPtsOutPoints]{};              // first control[2] points go back
  std::int16_t call_result = 0;                // the word returned to the host
  std::int16_t prolog_pending = 0;             // 1: prolog before the next non-exempt call
  const DriverDirectoryBlock* driver_dir = nullptr;  // last block handed over with AX = 0
};

}  // namespace psdrv
