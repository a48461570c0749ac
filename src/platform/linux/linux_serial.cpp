// The BIOS serial services on a tty. The device is kept non-blocking and
// every wait is a poll() with the port's allowance, so no call can hang.
//
// Line status (AH): bit 0 data ready, bits 5 and 6 the transmitter empty,
// bit 7 time-out (also: the device cannot be opened). Modem status (AL):
// CTS bit 4, DSR bit 5, RI bit 6, DCD bit 7 from the modem lines; a device
// without modem lines (a pty, a USB adapter without them) reports CTS, DSR
// and DCD up, as a cable with the lines looped back would.
#include "platform/linux/linux_serial.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/device_io.h"
#include "platform/linux/failure_notes.h"

namespace psdrv {
namespace {

constexpr std::uint8_t kLineTransmitterEmpty = 0x60;  // holding and shift registers
constexpr std::uint8_t kModemRing = 0x40;
constexpr std::uint8_t kModemCarrier = 0x80;
constexpr std::uint8_t kModemAllUp = kModemCts | kModemDsr | kModemCarrier;
// What a port without a working device reports: a time-out, all lines down.
constexpr std::uint16_t kNoLine = kLineTimeout << 8;
// What a command that has not started yet reports: a line that is up and
// has sent everything.
constexpr std::uint16_t kWaitingCommand = (kLineTransmitterEmpty << 8) | kModemAllUp;

// Bits 7-5 of the parameter byte select the speed.
constexpr speed_t kSpeeds[8] = {B110, B150, B300, B600, B1200, B2400, B4800, B9600};
// Bits 1-0 select the word length, 5 to 8 bits.
constexpr tcflag_t kWordSizes[4] = {CS5, CS6, CS7, CS8};

// Errors that mean the device is gone or its far end hung up, rather than
// that it is busy.
bool is_device_failure(int error) { return error != EAGAIN && error != EINTR; }

// A line that polls ready, or a hang-up, ends the wait at once.
bool wait_for(int fd, short events, long long deadline) {
  for (;;) {
    const long long left = deadline - now_ms();
    pollfd p{fd, events, 0};
    const int r = poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
    if (r > 0) return (p.revents & (events | POLLERR | POLLHUP)) != 0;
    if (r == 0 || errno != EINTR) return false;
  }
}

// Whether the far end of the device has hung up or the device has failed.
bool hung_up(int fd) {
  pollfd p{fd, 0, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace

// Parameter byte: bits 7-5 speed (110 to 9600 baud), bits 4-3 parity (x0
// none, 01 odd, 11 even), bit 2 two stop bits, bits 1-0 word length (10
// seven, 11 eight bits; 00 and 01 five and six, as the BIOS has them).
void set_line_from_bios_params(termios& t, std::uint8_t params) {
  make_raw(t);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
  t.c_cflag |= kWordSizes[params & 0x03];
  if ((params & 0x04) != 0) t.c_cflag |= CSTOPB;
  if ((params & 0x08) != 0) {
    t.c_cflag |= PARENB;
    if ((params & 0x10) == 0) t.c_cflag |= PARODD;
  }
  const speed_t speed = kSpeeds[(params >> 5) & 0x07];
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
}

bool LinuxSerial::set_device(unsigned index, const char* host_path) {
  return ports_.set_path(index, host_path);
}

bool LinuxSerial::set_command(unsigned index, const char* command) {
  return ports_.set_command(index, command);
}

void LinuxSerial::set_guard(FileGuard* guard) { ports_.set_guard(guard); }

// A port used before init() is put in raw mode but keeps the speed and
// framing the host gave it (as set with stty, say). A port whose device
// failed stays closed until init() opens it again: its lines read down.
int LinuxSerial::descriptor(std::uint8_t port) {
  BiosPortDevice* p = ports_.port(port);
  if (p == nullptr || p->failed) return -1;
  if (p->fd < 0 && open_port_device(*p, true, ports_.guard())) set_raw_keeping_speed(p->fd);
  return p->fd;
}

void LinuxSerial::fail(std::uint8_t port) {
  if (BiosPortDevice* p = ports_.port(port)) p->failed = true;
}

// A command not yet started reads as a line that is up and has sent
// everything; so does one that was lost, whose bytes are dropped until the
// host ends it.
bool LinuxSerial::command_waiting(std::uint8_t port) {
  const BiosPortDevice* p = ports_.port(port);
  return p != nullptr && (p->command_waiting() || p->command_lost());
}

bool LinuxSerial::readable(std::uint8_t port) {
  const BiosPortDevice* p = ports_.port(port);
  return p != nullptr && p->readable;
}

// Only a device that can answer has data ready: a FIFO or a file would
// hand the driver its own bytes.
std::uint8_t LinuxSerial::line_status(int fd, bool readable) {
  std::uint8_t line = 0;
  if (readable) {
    int waiting = 0;
    if (ioctl(fd, FIONREAD, &waiting) == 0) {
      if (waiting > 0) line |= kLineDataReady;
    } else {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0) line |= kLineDataReady;
    }
  }
  int queued = 0;
  if (ioctl(fd, TIOCOUTQ, &queued) != 0 || queued == 0) line |= kLineTransmitterEmpty;
  return line;
}

std::uint8_t LinuxSerial::modem_status(int fd) {
  int lines = 0;
  if (ioctl(fd, TIOCMGET, &lines) != 0) return kModemAllUp;
  std::uint8_t modem = 0;
  if ((lines & TIOCM_CTS) != 0) modem |= kModemCts;
  if ((lines & TIOCM_DSR) != 0) modem |= kModemDsr;
  if ((lines & TIOCM_RI) != 0) modem |= kModemRing;
  if ((lines & TIOCM_CD) != 0) modem |= kModemCarrier;
  return modem;
}

// A device that is no tty (a plain file standing in for one) is used as it
// is. A port whose device failed is closed and opened afresh: this is how
// the driver retries a line that went away.
std::uint16_t LinuxSerial::init(std::uint8_t port, std::uint8_t params) {
  if (const BiosPortDevice* p = ports_.port(port);
      p != nullptr && p->failed && !p->command_lost()) {
    ports_.close(port);
  }
  if (command_waiting(port)) return kWaitingCommand;
  const int fd = descriptor(port);
  if (fd < 0) return kNoLine;
  termios t{};
  if (tcgetattr(fd, &t) == 0) {
    set_line_from_bios_params(t, params);
    tcsetattr(fd, TCSANOW, &t);
  }
  return status(port);
}

// A write that fails for any reason but "not now" (EIO after a hang-up,
// EPIPE from a FIFO whose reader left, a device that vanished, a full disk
// under a file) fails the device: from then on its lines read down.
std::uint8_t LinuxSerial::send(std::uint8_t port, std::uint8_t byte) {
  if (const BiosPortDevice* p = ports_.port(port); p != nullptr && p->command_lost()) {
    return kLineTransmitterEmpty;
  }
  const int fd = descriptor(port);
  if (fd < 0) return kLineTimeout;
  BiosPortDevice& device = *ports_.port(port);
  const bool can_read = readable(port);
  const long long deadline = now_ms() + wait_ms_;
  bool was_ready = false;
  for (;;) {
    const ssize_t n = ::write(fd, &byte, 1);
    if (n == 1) return line_status(fd, can_read);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && is_device_failure(errno)) {
      fail(port);
      return device.command_lost() ? kLineTransmitterEmpty : kLineTimeout;
    }
    // A command that has ended will never take the byte: it is lost.
    if (command_gone(device)) return kLineTransmitterEmpty;
    if (now_ms() >= deadline || ports_.interrupted()) {
      return static_cast<std::uint8_t>(line_status(fd, can_read) | kLineTimeout);
    }
    if (was_ready) pause_briefly();
    was_ready = wait_for(fd, POLLOUT, deadline);
  }
}

// A raw tty reads nothing (0) while no byte waits; an error means the line
// is gone. A device that cannot answer times out at once: nothing will ever
// come from it.
std::uint16_t LinuxSerial::receive(std::uint8_t port) {
  // A command never answers.
  if (command_waiting(port)) return (kLineTransmitterEmpty | kLineTimeout) << 8;
  const int fd = descriptor(port);
  if (fd < 0) return kNoLine;
  if (!readable(port)) {
    return static_cast<std::uint16_t>((line_status(fd, false) | kLineTimeout) << 8);
  }
  const long long deadline = now_ms() + wait_ms_;
  bool was_ready = false;
  for (;;) {
    std::uint8_t byte = 0;
    const ssize_t n = ::read(fd, &byte, 1);
    if (n == 1) return static_cast<std::uint16_t>((line_status(fd, true) << 8) | byte);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && is_device_failure(errno)) {
      fail(port);
      return kNoLine;
    }
    if (now_ms() >= deadline || ports_.interrupted()) {
      return static_cast<std::uint16_t>((line_status(fd, true) | kLineTimeout) << 8);
    }
    if (was_ready) pause_briefly();
    was_ready = wait_for(fd, POLLIN, deadline);
  }
}

bool LinuxSerial::installed(std::uint8_t port) {
  const BiosPortDevice* p = ports_.port(port);
  if (p == nullptr) {
    if (notes_ != nullptr) notes_->output_failed("COM" + std::to_string(port + 1), "there is no such port");
    return false;
  }
  return port_device_present(*p, notes_, [this, port] { return descriptor(port) >= 0; });
}

// A hung-up line, or one without device, has its modem lines down.
std::uint16_t LinuxSerial::status(std::uint8_t port) {
  if (command_waiting(port)) return kWaitingCommand;
  const int fd = descriptor(port);
  if (fd < 0) return kNoLine;
  if (hung_up(fd)) {
    fail(port);
    return kNoLine;
  }
  return static_cast<std::uint16_t>((line_status(fd, readable(port)) << 8) | modem_status(fd));
}

}  // namespace psdrv
