// Handlers take no arguments and return nothing: they work on the copied
// call arrays and on DriverState.
#pragma once

namespace psdrv {

using Handler = void (*)();

// Accepted, nothing written, nothing returned.
void handle_noop();

}  // namespace psdrv
