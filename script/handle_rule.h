// The handle word that a script's call passes in control[6]: the line's
// ctl6= where it gives one; else, for an open workstation, the host's own
// handle kOpenHandle, which a good open leaves in control[6] and a failed
// one turns into 0, so that the reply tells them apart; and for every
// other call the handle that the last open returned (0 before the first
// open and after a failed one). psdrv passes what this rule says, and the
// recorder writes ctl6= only where a host passed something else, so that a
// recording replays the same words.
#pragma once

#include <cstdint>

#include "call_script.h"

namespace psdrv::script {

inline constexpr std::int16_t kOpenHandle = 1;

class HandleRule {
 public:
  // The handle a call with this opcode passes when its line gives none.
  std::int16_t default_for(std::int16_t opcode) const;
  // The handle the call passes.
  std::int16_t handle_for(const ScriptCall& call) const {
    return call.handle ? *call.handle : default_for(call.opcode);
  }
  // After a call, with control[6] as the call left it: an open workstation
  // sets the handle of the calls after it.
  void returned(std::int16_t opcode, std::int16_t handle);

 private:
  std::int16_t last_open_ = 0;
};

}  // namespace psdrv::script
