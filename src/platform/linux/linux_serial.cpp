// The BIOS serial services on a tty. The device is kept non-blocking and
// every wait is a poll() with the port's allowance, so no call can hang.
//
// Line status (AH): bit 0 data ready, bits 5 and 6 the transmitter empty,
// bit 7 time-out (also: the device cannot be opened). Modem status (AL):
// CTS bit 4, DSR bit 5, RI bit 6, DCD bit 7 from the modem lines; a device
// without modem lines (a pty, a USB adapter without them) reports CTS, DSR
// and DCD up, as a cable with the lines looped back would.
#include "platform/linux/linux_serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace psdrv {
namespace {

constexpr std::uint8_t kLineTransmitterEmpty = 0x60;  // holding and shift registers
constexpr std::uint8_t kModemRing = 0x40;
constexpr std::uint8_t kModemCarrier = 0x80;
constexpr std::uint8_t kModemAllUp = kModemCts | kModemDsr | kModemCarrier;

// Bits 7-5 of the parameter byte select the speed.
constexpr speed_t kSpeeds[8] = {B110, B150, B300, B600, B1200, B2400, B4800, B9600};
// Bits 1-0 select the word length, 5 to 8 bits.
constexpr tcflag_t kWordSizes[4] = {CS5, CS6, CS7, CS8};

long long now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Waits until fd is ready for events or the deadline passes.
bool wait_for(int fd, short events, long long deadline) {
  for (;;) {
    const long long left = deadline - now_ms();
    pollfd p{fd, events, 0};
    const int r = poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
    if (r > 0) return (p.revents & (events | POLLERR | POLLHUP)) != 0;
    if (r == 0 || errno != EINTR) return false;
  }
}

// A line may poll ready and still refuse (a hung-up tty reads 0 bytes);
// waiting a little between such attempts keeps the loop from spinning.
void pause_briefly() {
  const timespec t{0, 5 * 1000 * 1000};
  nanosleep(&t, nullptr);
}

// Raw mode, no flow control of any kind in the line discipline; the
// receiver is on and modem control lines do not gate the port.
void make_raw(termios& t) {
  cfmakeraw(&t);
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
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

// A port used before init() is put in raw mode but keeps the speed and
// framing the host gave it (as set with stty, say).
int LinuxSerial::descriptor(std::uint8_t port) {
  auto* found = ports_.port(port);
  if (found == nullptr) return -1;
  auto& p = *found;
  if (p.fd >= 0) return p.fd;
  p.fd = ::open(p.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (p.fd < 0) return -1;
  termios t{};
  if (tcgetattr(p.fd, &t) == 0) {
    const speed_t in = cfgetispeed(&t);
    const speed_t out = cfgetospeed(&t);
    const tcflag_t framing = t.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB);
    make_raw(t);
    t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB)) | framing;
    cfsetispeed(&t, in);
    cfsetospeed(&t, out);
    tcsetattr(p.fd, TCSANOW, &t);
  }
  return p.fd;
}

std::uint8_t LinuxSerial::line_status(int fd) {
  std::uint8_t line = 0;
  int waiting = 0;
  if (ioctl(fd, FIONREAD, &waiting) == 0) {
    if (waiting > 0) line |= kLineDataReady;
  } else {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0) line |= kLineDataReady;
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

// A device that is no tty (a plain file standing in for one) is used as it is.
std::uint16_t LinuxSerial::init(std::uint8_t port, std::uint8_t params) {
  const int fd = descriptor(port);
  if (fd < 0) return static_cast<std::uint16_t>(kLineTimeout << 8);
  termios t{};
  if (tcgetattr(fd, &t) == 0) {
    set_line_from_bios_params(t, params);
    tcsetattr(fd, TCSANOW, &t);
  }
  return static_cast<std::uint16_t>((line_status(fd) << 8) | modem_status(fd));
}

std::uint8_t LinuxSerial::send(std::uint8_t port, std::uint8_t byte) {
  const int fd = descriptor(port);
  if (fd < 0) return kLineTimeout;
  const long long deadline = now_ms() + wait_ms_;
  bool was_ready = false;
  for (;;) {
    const ssize_t n = ::write(fd, &byte, 1);
    if (n == 1) return line_status(fd);
    if (n < 0 && errno == EINTR) continue;
    if ((n < 0 && errno != EAGAIN) || now_ms() >= deadline) {
      return static_cast<std::uint8_t>(line_status(fd) | kLineTimeout);
    }
    if (was_ready) pause_briefly();
    was_ready = wait_for(fd, POLLOUT, deadline);
  }
}

std::uint16_t LinuxSerial::receive(std::uint8_t port) {
  const int fd = descriptor(port);
  if (fd < 0) return static_cast<std::uint16_t>(kLineTimeout << 8);
  const long long deadline = now_ms() + wait_ms_;
  bool was_ready = false;
  for (;;) {
    std::uint8_t byte = 0;
    const ssize_t n = ::read(fd, &byte, 1);
    if (n == 1) return static_cast<std::uint16_t>((line_status(fd) << 8) | byte);
    if (n < 0 && errno == EINTR) continue;
    if ((n < 0 && errno != EAGAIN) || now_ms() >= deadline) {
      return static_cast<std::uint16_t>((line_status(fd) | kLineTimeout) << 8);
    }
    if (was_ready) pause_briefly();
    was_ready = wait_for(fd, POLLIN, deadline);
  }
}

std::uint16_t LinuxSerial::status(std::uint8_t port) {
  const int fd = descriptor(port);
  if (fd < 0) return static_cast<std::uint16_t>(kLineTimeout << 8);
  return static_cast<std::uint16_t>((line_status(fd) << 8) | modem_status(fd));
}

}  // namespace psdrv
