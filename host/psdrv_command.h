// The psdrv command as a whole: options, script, session, exit status.
#pragma once

#include <istream>
#include <ostream>

namespace psdrv {
class SignalInterrupts;
}

namespace psdrv::host {

// Exit statuses of psdrv.
inline constexpr int kExitRan = 0;
inline constexpr int kExitOutputOff = 1;  // an output failure switched the output off
inline constexpr int kExitUsage = 2;      // usage or script error; no call was made, unless
                                          // the script changed while it ran
inline constexpr int kExitSignalBase = 128;  // plus the signal that interrupted the run

// Runs psdrv with its arguments; the script comes from `in` when it is "-".
// interrupts: the user's interrupts, taken over once the calls are about to
// begin; after one the run ends the document in hand and stops, with status
// 128 and the signal's number.
int run_psdrv(int argc, const char* const* argv, std::istream& in, std::ostream& out,
              std::ostream& err, SignalInterrupts* interrupts = nullptr);

}  // namespace psdrv::host
