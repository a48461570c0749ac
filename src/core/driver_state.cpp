#include "core/driver_state.h"

#include <memory>

namespace psdrv {

DriverState state;

void fresh_load() {
  // Rebuild in place: the record is large, so no temporary copy on the stack.
  std::destroy_at(&state);
  std::construct_at(&state);
}

}  // namespace psdrv
