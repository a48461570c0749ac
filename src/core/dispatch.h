// Dispatch of a call by its opcode.
#pragma once

#include <cstdint>

#include "core/handler.h"

namespace psdrv {

// Writes a pending prolog unless the call is exempt, then runs the handler of
// the opcode in control[0] from the low or the high table.
void dispatch_call();

// True for the setting calls that leave a pending prolog pending.
bool is_prolog_exempt(std::int16_t opcode, std::int16_t sub_function);

// The handler that dispatch_call runs for an opcode; handle_noop outside
// both tables.
Handler opcode_handler(std::int16_t opcode);

}  // namespace psdrv
