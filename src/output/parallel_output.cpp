// Port type 2: a parallel port. A failing printer is retried for 30 seconds,
// timed from its first failure, before the user is asked; a retry starts a
// fresh 30 seconds. Every byte gets its own allowance. Between two tries the
// processor is let go for a moment, so a printer that does not answer does
// not cost a processor for the 30 seconds. A port that is not there at all
// fails the open at once. The user's interrupt ends the wait.
#include "core/driver_state.h"
#include "output/alerts.h"
#include "output/out_byte.h"
#include "output/port_ops.h"
#include "output/wait_clock.h"
#include "output/wait_interrupt.h"
#include "platform/platform.h"

namespace psdrv {
namespace {

constexpr int kPrinterWaitSeconds = 30;

bool printer_failed(std::uint8_t status) { return (status & kPrinterFailureBits) != 0; }

// The alert of a failing status; -1 for a plain time-out of a printer that is
// selected, acknowledging and has paper, which is retried at once.
int printer_error_number(std::uint8_t status) {
  if (status & kPrinterIoError) return kAlertPortNotReady;
  if (!(status & kPrinterAcknowledge)) return kAlertPortNotReady;
  if (!(status & kPrinterSelected)) return kAlertPrinterOffline;
  if (status & kPrinterOutOfPaper) return kAlertOutOfPaper;
  return -1;
}

// Decides what to do about a failing status: true to try again, false to
// give up (output is then suppressed).
bool printer_wait(std::uint8_t status) {
  if (wait_interrupted()) return give_up_wait();
  if (state.wait_idle == 1) {
    // The first failure only starts the clock.
    state.wait_idle = 0;
    state.wait_start_second = clock_seconds();
    return true;
  }
  const int error = printer_error_number(status);
  if (error < 0) return true;
  if (seconds_since(state.wait_start_second) < kPrinterWaitSeconds) return true;

  const std::int16_t answer = alert_error(error);
  state.wait_idle = 1;
  if (answer == kAnswerRetry) return true;
  raise_output_suppressed();
  return false;
}

}  // namespace

void printer_open() {
  ParallelBios& printer = *platform().parallel;
  if (!printer.installed(state.port_number)) {
    fail_missing_port();
    return;
  }
  for (;;) {
    const std::uint8_t status = printer.status(state.port_number);
    if (!printer_failed(status)) return;
    if (!printer_wait(status)) return;
    pause_between_tries();
  }
}

void printer_put(std::uint8_t byte) {
  ParallelBios& printer = *platform().parallel;
  state.wait_idle = 1;
  for (;;) {
    const std::uint8_t status = printer.print(state.port_number, byte);
    if (!printer_failed(status)) return;
    if (!printer_wait(status)) return;  // the byte is lost
    pause_between_tries();
  }
}

}  // namespace psdrv
