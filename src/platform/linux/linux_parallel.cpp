// The BIOS printer services on a Linux printer device. The device is opened
// non-blocking once and kept open: the open then does not fail on a printer
// that is off line or out of paper (the status tells that), and a byte that
// the printer does not take within the allowance is a time-out, not a hang.
#include "platform/linux/linux_parallel.h"

#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/device_io.h"
#include "platform/linux/failure_notes.h"

namespace psdrv {
namespace {

// Raw register lines that the BIOS reports inverted: error (bit 3, low
// active on the port) and acknowledge (bit 6, low active).
constexpr std::uint8_t kInvertedLines = 0x48;
constexpr std::uint8_t kReportedBits = 0xF8;
// What the BIOS reports for a port without a printer device.
constexpr std::uint8_t kNoDevice = kPrinterTimeout | kPrinterIoError;

}  // namespace

std::uint8_t bios_printer_status(std::uint8_t raw) {
  return static_cast<std::uint8_t>((raw ^ kInvertedLines) & kReportedBits);
}

bool LinuxParallel::set_device(unsigned index, const char* host_path) {
  return ports_.set_path(index, host_path);
}

bool LinuxParallel::set_command(unsigned index, const char* command) {
  return ports_.set_command(index, command);
}

void LinuxParallel::set_guard(FileGuard* guard) { ports_.set_guard(guard); }

int LinuxParallel::descriptor(std::uint8_t port) {
  BiosPortDevice* p = ports_.port(port);
  if (p == nullptr) return -1;
  if (p->fd < 0) open_port_device(*p, false, ports_.guard());
  return p->fd;
}

// A device that does not answer the status request (a plain file or a
// FIFO standing in for the printer, a USB printer that refuses it) is
// reported as a ready printer: nothing better is known about it, and its
// writes still report time-outs and errors.
std::uint8_t LinuxParallel::status_of(int fd) {
  int raw = 0;
  if (ioctl(fd, LPGETSTATUS, &raw) != 0) return kPrinterReady;
  return bios_printer_status(static_cast<std::uint8_t>(raw));
}

// A command not yet started, and one that was lost (its bytes are
// dropped until the host ends it), read as a ready printer.
std::uint8_t LinuxParallel::status(std::uint8_t port) {
  if (const BiosPortDevice* p = ports_.port(port);
      p != nullptr && (p->command_waiting() || p->command_lost())) {
    return kPrinterReady;
  }
  const int fd = descriptor(port);
  return fd < 0 ? kNoDevice : status_of(fd);
}

bool LinuxParallel::installed(std::uint8_t port) {
  const BiosPortDevice* p = ports_.port(port);
  if (p == nullptr) {
    if (notes_ != nullptr) notes_->output_failed("LPT" + std::to_string(port + 1), "there is no such port");
    return false;
  }
  return port_device_present(*p, notes_, [this, port] { return descriptor(port) >= 0; });
}

std::uint8_t LinuxParallel::print(std::uint8_t port, std::uint8_t byte) {
  if (const BiosPortDevice* p = ports_.port(port); p != nullptr && p->command_lost()) {
    return kPrinterReady;
  }
  const int fd = descriptor(port);
  if (fd < 0) return kNoDevice;
  BiosPortDevice& device = *ports_.port(port);
  const long long deadline = now_ms() + wait_ms_;
  for (;;) {
    const ssize_t n = ::write(fd, &byte, 1);
    if (n == 1) return status_of(fd);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      // Kept, so that a command whose input closed early is known to have
      // lost bytes when it is ended.
      device.failed = true;
      if (device.command_lost()) return kPrinterReady;
      return static_cast<std::uint8_t>(status_of(fd) | kPrinterIoError);
    }
    // A command that has ended will never take the byte: it is lost.
    if (command_gone(device)) return kPrinterReady;
    const long long left = deadline - now_ms();
    if (left <= 0 || ports_.interrupted()) {
      return static_cast<std::uint8_t>(status_of(fd) | kPrinterTimeout);
    }
    // The lp driver has no poll() of its own and always polls ready, so a
    // ready answer followed by a refused write waits a little instead.
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, static_cast<int>(left)) > 0) pause_briefly();
  }
}

}  // namespace psdrv
