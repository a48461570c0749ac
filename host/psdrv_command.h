// The psdrv command as a whole: options, script, session, exit status.
#pragma once

#include <istream>
#include <ostream>

namespace psdrv::host {

// Exit statuses of psdrv.
inline constexpr int kExitRan = 0;
inline constexpr int kExitOutputOff = 1;  // an output failure switched the output off
inline constexpr int kExitUsage = 2;      // usage or script error; no call was made, unless
                                          // the script changed while it ran

// Runs psdrv with its arguments; the script comes from `in` when it is "-".
int run_psdrv(int argc, const char* const* argv, std::istream& in, std::ostream& out,
              std::ostream& err);

}  // namespace psdrv::host
