// The arrays of a script's call as psdrv hands them to the driver: the
// control words with the opcode, the counts, the sub-function and the
// handle, and int_in and pts_in as long as the counts say, the words that
// the line does not list 0 (nint= and npts= make the arrays that long). A
// host that makes calls by their script lines fills the same arrays, so
// that its calls are psdrv's.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "call_script.h"
#include "core/call_arrays.h"
#include "core/limits.h"

namespace psdrv::script {

struct ScriptCallArrays {
  std::array<std::int16_t, kControlWords> control{};
  std::vector<std::int16_t> int_in;
  std::vector<std::int16_t> pts_in;
};

// Fills arrays for call, which passes handle in control[6]; the vectors
// keep their capacity from call to call.
void fill_call_arrays(const ScriptCall& call, std::int16_t handle, ScriptCallArrays& arrays);

}  // namespace psdrv::script
