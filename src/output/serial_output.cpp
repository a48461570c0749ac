// Port type 1: a serial port at 9600 baud, 8N1, with XON/XOFF flow control.
// The open waits 3 seconds for CTS and DSR; once open, the output waits for
// as long as the printer holds it back, without a time limit.
#include "core/driver_state.h"
#include "output/alerts.h"
#include "output/out_byte.h"
#include "output/port_ops.h"
#include "output/wait_clock.h"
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

// Polls the port status until CTS and DSR are both up, or 3 seconds pass.
bool serial_wait_ready() {
  SerialBios& serial = *platform().serial;
  state.wait_start_second = clock_seconds();
  for (;;) {
    if (modem_ready(serial.status(state.port_number))) return true;
    if (seconds_since(state.wait_start_second) >= kReadySeconds) return false;
  }
}

// Reads until an XON arrives; everything else on the line is discarded.
void serial_wait_xon() {
  SerialBios& serial = *platform().serial;
  for (;;) {
    const std::uint16_t ax = serial.receive(state.port_number);
    if ((high_byte(ax) & kLineTimeout) == 0 && low_byte(ax) == kXon) return;
  }
}

// Takes a waiting byte off the line; an XOFF holds the output until XON.
void serial_poll_xoff() {
  SerialBios& serial = *platform().serial;
  if ((high_byte(serial.status(state.port_number)) & kLineDataReady) == 0) return;
  const std::uint16_t ax = serial.receive(state.port_number);
  if ((high_byte(ax) & kLineTimeout) == 0 && low_byte(ax) == kXoff) serial_wait_xon();
}

}  // namespace

void serial_open() {
  SerialBios& serial = *platform().serial;
  for (;;) {
    if (modem_ready(serial.init(state.port_number, kSerial9600N81))) return;
    if (serial_wait_ready()) return;
    if (alert_error(kAlertPortNotReady) != kAnswerRetry) {
      raise_output_suppressed();
      return;
    }
  }
}

void serial_put(std::uint8_t byte) {
  SerialBios& serial = *platform().serial;
  for (;;) {
    serial_poll_xoff();
    if ((serial.send(state.port_number, byte) & kLineTimeout) == 0) return;
  }
}

}  // namespace psdrv
