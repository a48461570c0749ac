// Port type 1: a serial port at 9600 baud, 8N1, with XON/XOFF flow control.
// The open waits 3 seconds for CTS and DSR; once open, the output waits for
// as long as the printer holds it back, without a time limit. A port that
// is not there at all fails the open at once.
//
// A line whose CTS and DSR have dropped is no printer holding the output
// back but one that is gone (switched off, unplugged, hung up): when a send
// or the wait for XON times out on such a line, the driver waits 3 seconds
// for it as the open does and then asks, retry or give up. Without that, a
// vanished printer would keep the driver trying for ever. The user's
// interrupt ends every wait.
#include "core/driver_state.h"
#include "output/alerts.h"
#include "output/out_byte.h"
#include "output/port_ops.h"
#include "output/wait_clock.h"
#include "output/wait_interrupt.h"
#include "platform/platform.h"

namespace psdrv {
namespace {

constexpr std::uint8_t kXon = 0x11;
constexpr std::uint8_t kXoff = 0x13;
constexpr std::uint8_t kModemReady = kModemCts | kModemDsr;
constexpr int kReadySeconds = 3;

std::uint8_t low_byte(std::uint16_t ax) { return static_cast<std::uint8_t>(ax & 0xFF); }
std::uint8_t high_byte(std::uint16_t ax) { return static_cast<std::uint8_t>(ax >> 8); }

bool modem_ready(std::uint16_t ax) { return (low_byte(ax) & kModemReady) == kModemReady; }
bool timed_out(std::uint16_t ax) { return (high_byte(ax) & kLineTimeout) != 0; }

// Polls the port status until CTS and DSR are both up, or 3 seconds pass.
bool serial_wait_ready() {
  SerialBios& serial = *platform().serial;
  state.wait_start_second = clock_seconds();
  for (;;) {
    if (modem_ready(serial.status(state.port_number))) return true;
    if (wait_interrupted() || seconds_since(state.wait_start_second) >= kReadySeconds) return false;
    pause_between_tries();
  }
}

// Waits for a line that is not ready, asking the user after each 3 seconds;
// a retry initialises the port again. False when the user gives up: output
// is then switched off.
bool serial_wait_for_line() {
  SerialBios& serial = *platform().serial;
  for (;;) {
    if (serial_wait_ready()) return true;
    if (wait_interrupted()) return give_up_wait();
    if (alert_error(kAlertPortNotReady) != kAnswerRetry) {
      raise_output_suppressed();
      return false;
    }
    if (modem_ready(serial.init(state.port_number, kSerial9600N81))) return true;
  }
}

// After a time-out: true to go on (the line is there, or came back), false
// when the user gave up on a line that is gone.
bool serial_line_still_there() {
  if (modem_ready(platform().serial->status(state.port_number))) return true;
  return serial_wait_for_line();
}

// Reads until an XON arrives; everything else on the line is discarded.
// False when the line went away and the user gave up. A line that comes back
// ends the wait: a printer that was switched off does not remember its XOFF.
bool serial_wait_xon() {
  SerialBios& serial = *platform().serial;
  for (;;) {
    if (wait_interrupted()) return give_up_wait();
    const std::uint16_t ax = serial.receive(state.port_number);
    if (!timed_out(ax)) {
      if (low_byte(ax) == kXon) return true;
      continue;
    }
    if (!modem_ready(serial.status(state.port_number))) return serial_wait_for_line();
  }
}

// Takes a waiting byte off the line; an XOFF holds the output until XON.
bool serial_poll_xoff() {
  SerialBios& serial = *platform().serial;
  if ((high_byte(serial.status(state.port_number)) & kLineDataReady) == 0) return true;
  const std::uint16_t ax = serial.receive(state.port_number);
  if (!timed_out(ax) && low_byte(ax) == kXoff) return serial_wait_xon();
  return true;
}

}  // namespace

void serial_open() {
  if (!platform().serial->installed(state.port_number)) {
    fail_missing_port();
    return;
  }
  if (modem_ready(platform().serial->init(state.port_number, kSerial9600N81))) return;
  serial_wait_for_line();
}

void serial_put(std::uint8_t byte) {
  SerialBios& serial = *platform().serial;
  for (;;) {
    if (!serial_poll_xoff()) return;  // the byte is lost
    if ((serial.send(state.port_number, byte) & kLineTimeout) == 0) return;
    if (wait_interrupted()) {
      give_up_wait();
      return;
    }
    if (!serial_line_still_there()) return;
  }
}

}  // namespace psdrv
