// The driver's one entry point. The host calls it once per workstation call.
#pragma once

#include <cstdint>

#include "core/call_arrays.h"

namespace psdrv {

// Copies the call's control and input arrays into DriverState (cutting the
// counts to the buffers), runs the dispatcher and copies the output counts
// and arrays back. With ax = 0 the call also hands over the driver-directory
// block, which the driver keeps until the next such call. Returns the result
// word. Never throws.
std::int16_t driver_entry(const ParamBlock& block, std::uint16_t ax,
                          const DriverDirectoryBlock* directory) noexcept;

}  // namespace psdrv
