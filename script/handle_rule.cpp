/*
 * Answers with a call's default handle and remembers what the last open left.
 */
#include "handle_rule.h"

#include "core/call_arrays.h"

namespace psdrv::script {

std::int16_t HandleRule::default_for(std::int16_t opcode) const {
  return opcode == kOpcodeOpenWorkstation ? kOpenHandle : last_open_;
}

// An open that failed stores its 0 here too.
void HandleRule::returned(std::int16_t opcode, std::int16_t handle) {
  if (opcode == kOpcodeOpenWorkstation) last_open_ = handle;
}

}  // namespace psdrv::script
