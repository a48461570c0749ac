// The end of every device wait that the user's interrupt asks for.
#pragma once

namespace psdrv {

// True once the host has passed on an interrupt of its user: the wait in
// hand gives up at once, without an alert, and switches the output off
// (give_up_wait), so that the call returns and the host can end the
// document. Asked at every try of every device wait.
bool wait_interrupted();

// Switches the output off for a wait that the interrupt ended; false, the
// answer of a wait that gives up.
bool give_up_wait();

}  // namespace psdrv
