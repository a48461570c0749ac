/*
 * Polls the host for a user interrupt; giving up suppresses output, then hands waits their false.
 */
#include "output/wait_interrupt.h"

#include "output/out_byte.h"
#include "platform/platform.h"

namespace psdrv {

bool wait_interrupted() { return platform().interrupts->requested(); }

bool give_up_wait() {
  raise_output_suppressed();
  return false;
}

}  // namespace psdrv
