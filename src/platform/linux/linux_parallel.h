// The BIOS printer services on Linux printer devices.
//
// Ports 0 to 2 (LPT1 to LPT3) are host devices, /dev/lp0 to /dev/lp2 unless
// set_device() names others (a USB printer such as /dev/usb/lp0 works too).
// The status comes from the printer driver's status request and is
// converted to the bits the BIOS reports. A FIFO or a plain file may stand
// in for the printer, or a command that the bytes are piped into, such as
// the system's print spooler (see port_devices.h).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/linux/port_devices.h"
#include "platform/parallel_bios.h"

namespace psdrv {

// The BIOS status byte for a raw printer status register: the BIOS inverts
// the error and acknowledge lines and keeps not busy, acknowledge, paper
// out, selected and error; bits 0 to 2 (time-out and unused) are clear.
std::uint8_t bios_printer_status(std::uint8_t raw);

class LinuxParallel final : public ParallelBios {
 public:
  static constexpr unsigned kPorts = 3;
  // How long print() waits for the printer to take a byte.
  static constexpr int kDefaultWaitMilliseconds = 1000;

  LinuxParallel() = default;
  LinuxParallel(const LinuxParallel&) = delete;
  LinuxParallel& operator=(const LinuxParallel&) = delete;

  // Names the host device of a port; an open device of that port is closed.
  // False for a port outside 0 to 2 or an empty path.
  bool set_device(unsigned index, const char* host_path);
  // Pipes a port's bytes into a command instead (see port_devices.h); only
  // the host's own command line names one. False for a port outside 0 to 2
  // or an empty command.
  bool set_command(unsigned index, const char* command);
  // Ends the ports' commands at the end of a document, or those lost during
  // a call; their failures (see port_devices.h).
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

  std::uint8_t print(std::uint8_t port, std::uint8_t byte) override;
  std::uint8_t status(std::uint8_t port) override;
  // A port outside the table is not there, nor is one whose device is not.
  bool installed(std::uint8_t port) override;

 private:
  // The descriptor of a port, opened on first use; -1 when the port does
  // not exist or its device cannot be opened.
  int descriptor(std::uint8_t port);
  static std::uint8_t status_of(int fd);

  PortDevices<kPorts> ports_{"/dev/lp"};
  int wait_ms_ = kDefaultWaitMilliseconds;
  FailureNotes* notes_ = nullptr;
};

}  // namespace psdrv
