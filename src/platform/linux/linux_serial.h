// The BIOS serial port services on Linux terminal devices.
//
// Ports 0 to 3 (COM1 to COM4) are host tty devices, /dev/ttyS0 to /dev/ttyS3
// unless set_device() names others. init() sets the line in raw mode from
// the BIOS parameter byte, without flow control in the line discipline: the
// driver does XON/XOFF itself, so the line must hand those bytes over.
//
// A device that fails (a hang-up, EIO, a FIFO whose reader left, a device
// that vanished) reads from then on as a line whose modem lines are down,
// until init() opens it again; so the driver sees a printer that is not
// ready rather than one that is slow.
#pragma once

#include <termios.h>

#include <cstdint>
#include <vector>

#include "platform/linux/port_devices.h"
#include "platform/serial_bios.h"

namespace psdrv {

// Sets t to raw mode without flow control and to the speed, parity, stop
// bits and word length of a BIOS parameter byte.
void set_line_from_bios_params(termios& t, std::uint8_t params);

class LinuxSerial final : public SerialBios {
 public:
  static constexpr unsigned kPorts = 4;
  // How long send() waits for room and receive() for a byte.
  static constexpr int kDefaultWaitMilliseconds = 1000;

  LinuxSerial() = default;
  LinuxSerial(const LinuxSerial&) = delete;
  LinuxSerial& operator=(const LinuxSerial&) = delete;

  // Names the host device of a port; an open device of that port is closed.
  // False for a port outside 0 to 3 or an empty path.
  bool set_device(unsigned index, const char* host_path);
  // Pipes a port's bytes into a command instead (see port_devices.h); only
  // the host's own command line names one. The command never answers: it
  // reads as a line whose modem lines are up until it stops reading. False
  // for a port outside 0 to 3 or an empty command.
  bool set_command(unsigned index, const char* command);
  // Ends the ports' commands at the end of a document; their failures.
  std::vector<PortCommandFailure> end_commands(bool output_off) {
    return ports_.end_commands(output_off);
  }
  std::vector<PortCommandFailure> end_lost_commands() { return ports_.end_lost_commands(); }
  // The ports' commands and their waits.
  PortDevices<kPorts>& ports() { return ports_; }
  // The guard that keeps the port from writing a file the driver reads.
  void set_guard(FileGuard* guard);
  // Where the reason goes when a port is not there (see failure_notes.h).
  void set_failure_notes(FailureNotes* notes) { notes_ = notes; }
  void set_wait_milliseconds(int milliseconds) { wait_ms_ = milliseconds; }

  std::uint16_t init(std::uint8_t port, std::uint8_t params) override;
  std::uint8_t send(std::uint8_t port, std::uint8_t byte) override;
  std::uint16_t receive(std::uint8_t port) override;
  std::uint16_t status(std::uint8_t port) override;
  // A port outside the table is not there, nor is one whose device is not.
  bool installed(std::uint8_t port) override;

 private:
  // The descriptor of a port, opened (raw, host speed) on first use; -1 when
  // the port does not exist, its device cannot be opened or has failed.
  int descriptor(std::uint8_t port);
  void fail(std::uint8_t port);
  bool readable(std::uint8_t port);
  bool command_waiting(std::uint8_t port);
  static std::uint8_t line_status(int fd, bool readable);
  static std::uint8_t modem_status(int fd);

  PortDevices<kPorts> ports_{"/dev/ttyS"};
  int wait_ms_ = kDefaultWaitMilliseconds;
  FailureNotes* notes_ = nullptr;
};

}  // namespace psdrv
