// Port type 3: the resident PostScript interpreter. No interpreter backend
// is installed yet, so the open finds none and fails as it does on a machine
// where the interpreter was never loaded.
#include "core/driver_state.h"
#include "output/alerts.h"
#include "output/out_byte.h"
#include "output/port_ops.h"
#include "platform/platform.h"

namespace psdrv {

void interp_open() {
  state.out_buffer = platform().memory->allocate(kOutBufferParagraphs);
  if (state.out_buffer == nullptr) {
    alert_error(kAlertNoMemory);
    raise_output_suppressed();
    return;
  }
  state.out_count = 0;
  alert_show(1, kAlertTextInterpreterMissing);
  release_out_buffer();
  raise_output_suppressed();
}

void interp_put(std::uint8_t) {}

void interp_close() { release_out_buffer(); }

}  // namespace psdrv
