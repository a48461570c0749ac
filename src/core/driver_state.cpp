#include "core/driver_state.h"

#include <memory>

#include "output/out_byte.h"

namespace psdrv {

DriverState state;

void fresh_load() {
  // A channel left open delivers what it holds and gives back its buffer
  // and handle, as an open workstation over an open document does.
  close_open_channel();
  // Rebuild in place: the record is large, so no temporary copy on the stack.
  std::destroy_at(&state);
  std::construct_at(&state);
}

}  // namespace psdrv
