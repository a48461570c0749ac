// The two halves of the entry's work on the call arrays, apart from the
// dispatch between them.
#pragma once

#include "core/call_arrays.h"

namespace psdrv {

// Copies the host's control array and its input arrays into DriverState,
// zeroes the output counts and cuts the input counts to the buffers (the cut
// counts are what handlers see); the count of an input array that is null
// becomes 0.
void copy_call_in(const ParamBlock& block);

// Copies back the output counts, the handle after opcode 1, and the output
// arrays as far as the counts say. The cut input counts stay the host's own.
void copy_call_out(const ParamBlock& block);

}  // namespace psdrv
