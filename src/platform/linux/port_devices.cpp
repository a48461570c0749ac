#include "platform/linux/port_devices.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/child_process.h"
#include "platform/linux/device_io.h"
#include "platform/linux/failure_notes.h"

namespace psdrv {
namespace {

// A write end whose reader has gone polls as an error.
bool reader_gone(int fd) {
  pollfd p{fd, 0, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLERR) != 0;
}

// Bytes still in the pipe, written but never read.
bool bytes_unread(int fd) {
  int unread = 0;
  return ioctl(fd, FIONREAD, &unread) == 0 && unread > 0;
}

// Closes the command's input and waits for it. A command that left bytes
// unread (a write of ours failed, or its input still holds some once it has
// gone) did not print the whole document, whatever its status says.
std::string end_command(BiosPortDevice& port) {
  const bool cut_short = port.failed || (reader_gone(port.fd) && bytes_unread(port.fd));
  ::close(port.fd);
  const int status = wait_child(port.pid);
  if (cut_short) {
    return "stopped reading its input before the end of the output (it " +
           describe_child_end(status) + ")";
  }
  return child_succeeded(status) ? std::string() : describe_child_end(status);
}

}  // namespace

bool open_port_device(BiosPortDevice& port, bool with_read, FileGuard* guard) {
  if (!port.command.empty()) {
    int fd = -1;
    const pid_t pid = start_piped_command(port.command.c_str(), fd);
    if (pid < 0) return false;
    port.fd = fd;
    port.pid = pid;
    port.readable = false;
    port.failed = false;
    return true;
  }
  const int fd = open_output_device(port.path.c_str(), with_read);
  if (fd < 0) return false;
  if (guard != nullptr && !guard->admit_writer(fd)) {
    ::close(fd);
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_APPEND) != 0) {
    if (guard != nullptr) guard->release_writer(fd);
    ::close(fd);
    return false;
  }
  port.fd = fd;
  port.readable = with_read && !is_pipe_or_file(fd);
  port.failed = false;
  return true;
}

bool port_device_present(const BiosPortDevice& port, FailureNotes* notes) {
  if (!port.command.empty() || port.fd >= 0) return true;
  struct stat st {};
  int error = 0;
  if (::stat(port.path.c_str(), &st) != 0) {
    error = errno;
    if (error != ENOENT && error != ENOTDIR) return true;
  } else if (S_ISCHR(st.st_mode)) {
    const int fd = open_retrying(port.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
      return true;
    }
    error = errno;
    if (error != ENODEV && error != ENXIO) return true;
  } else {
    return true;
  }
  if (notes != nullptr) notes->output_failed(port.path, error);
  return false;
}

std::string close_port_device(BiosPortDevice& port, FileGuard* guard) {
  std::string reason;
  if (port.fd >= 0 && port.pid >= 0) {
    reason = end_command(port);
  } else if (port.fd >= 0) {
    if (!port.failed) drain_output(port.fd);
    if (guard != nullptr) guard->release_writer(port.fd);
    ::close(port.fd);
  }
  port.fd = -1;
  port.pid = -1;
  port.readable = false;
  port.failed = false;
  return reason;
}

}  // namespace psdrv
