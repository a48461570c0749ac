#include "platform/linux/device_io.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace psdrv {
namespace {

constexpr long kPauseNanoseconds = 5L * 1000 * 1000;
constexpr long long kDrainStallMilliseconds = 2000;
constexpr long kDrainPollNanoseconds = 10L * 1000 * 1000;

bool is_fifo_path(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISFIFO(st.st_mode);
}

}  // namespace

int open_retrying(const char* path, int flags) {
  int fd = -1;
  do {
    fd = ::open(path, flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

long long now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void pause_briefly() {
  const timespec t{0, kPauseNanoseconds};
  nanosleep(&t, nullptr);
}

int open_output_device(const char* path, bool with_read) {
  constexpr int kFlags = O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  // Written to only, the open needs no look at what the path is.
  const bool fifo = with_read && is_fifo_path(path);
  int fd = open_retrying(path, (with_read && !fifo ? O_RDWR : O_WRONLY) | kFlags);
  if (fd < 0 && with_read && !fifo && errno != ENOENT && errno != ENXIO) {
    fd = open_retrying(path, O_WRONLY | kFlags);
  }
  if (fd < 0) return -1;
  // The path may have turned into a FIFO between the look and the open.
  struct stat st {};
  if (!fifo && fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode) &&
      (fcntl(fd, F_GETFL) & O_ACCMODE) != O_WRONLY) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool is_pipe_or_file(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode));
}

void make_raw(termios& t) {
  cfmakeraw(&t);
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
}

void set_raw_keeping_speed(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return;
  const speed_t in = cfgetispeed(&t);
  const speed_t out = cfgetospeed(&t);
  const tcflag_t framing = t.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB);
  make_raw(t);
  t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB)) | framing;
  cfsetispeed(&t, in);
  cfsetospeed(&t, out);
  tcsetattr(fd, TCSANOW, &t);
}

void drain_output(int fd) {
  if (!isatty(fd)) return;
  int queued = 0;
  if (ioctl(fd, TIOCOUTQ, &queued) != 0) return;
  int last = queued;
  long long moved_at = now_ms();
  while (queued > 0) {
    const timespec t{0, kDrainPollNanoseconds};
    nanosleep(&t, nullptr);
    if (ioctl(fd, TIOCOUTQ, &queued) != 0) return;
    if (queued < last) {
      last = queued;
      moved_at = now_ms();
    } else if (now_ms() - moved_at >= kDrainStallMilliseconds) {
      return;
    }
  }
}

}  // namespace psdrv
