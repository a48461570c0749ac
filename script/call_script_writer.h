// Writing calls in the form of the call script (call_script.h): every line
// written here reads back as the same call, so that a recorded run replays
// through psdrv to the same bytes.
#pragma once

#include <string>

#include "call_script.h"

namespace psdrv::script {

// The script line of a call, without the line feed: the call's name where it
// has one (the escape or primitive name that control[5] selects), else its
// opcode; then sub= where the name does not give it, int=, pts=, nint= and
// npts= where the counts are set, and ctl6= where the handle is set. In int=,
// runs of printable ASCII words that look like text are written as a string,
// the rest as signed decimals.
std::string format_script_line(const ScriptCall& call);

}  // namespace psdrv::script
