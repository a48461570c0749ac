#include "platform/linux/port_devices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/child_process.h"
#include "platform/linux/device_io.h"
#include "platform/linux/failure_notes.h"

namespace psdrv {
namespace {

// Waits for the command whose input has just been closed: a grace, and
// then, for a command whose document is not lost and while the user does
// not interrupt, on without limit, saying so. True, with its wait status,
// when it ended by itself.
bool wait_for_command(const BiosPortDevice& port, const CommandEnding& ending, int& status) {
  if (port.ended) {
    status = port.end_status;
    return true;
  }
  if (wait_child_for(port.pid, ending.grace_ms, {}, status)) return true;
  InterruptService* interrupts = ending.interrupts;
  const auto interrupted = [interrupts] { return interrupts != nullptr && interrupts->requested(); };
  if (ending.output_off || interrupted()) return false;
  if (ending.on_long_wait) ending.on_long_wait();
  return wait_child_for(port.pid, -1, interrupted, status);
}

std::string seconds_text(int milliseconds) {
  const int seconds = (milliseconds + 999) / 1000;
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

// Closes the command's input and waits for it; a command that does not end
// in its time is ended with its process group. A command that left bytes
// unread (a write of ours failed, it ended with the document still being
// printed, or its input still holds some once it has gone) did not print
// the whole document, whatever its status says.
std::string end_command(BiosPortDevice& port, const CommandEnding& ending) {
  ::close(port.fd);
  int status = -1;
  const bool ended_by_itself = wait_for_command(port, ending, status);
  if (!ended_by_itself) status = end_child_group(port.pid);
  const bool cut_short = port.failed || bytes_unread(port.unread_fd) > 0;
  ::close(port.unread_fd);
  if (!ended_by_itself) {
    return std::string(cut_short ? "stopped reading its input before the end of the output and "
                                 : "") +
           "did not end within " + seconds_text(ending.grace_ms) +
           " after its input was closed; psdrv ended it and its process group";
  }
  if (cut_short) {
    return "stopped reading its input before the end of the output (it " +
           describe_child_end(status) + ")";
  }
  return child_succeeded(status) ? std::string() : describe_child_end(status);
}

}  // namespace

bool open_port_device(BiosPortDevice& port, bool with_read, FileGuard* guard) {
  if (!port.command.empty()) {
    PipedCommand started;
    if (!start_piped_command(port.command.c_str(), started)) return false;
    port.fd = started.write_fd;
    port.unread_fd = started.unread_fd;
    port.pid = started.pid;
    port.readable = false;
    port.failed = false;
    port.ended = false;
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

bool port_device_present(const BiosPortDevice& port, FailureNotes* notes,
                         const std::function<bool()>& open_for_use) {
  if (!port.command.empty() || port.fd >= 0) return true;
  struct stat st {};
  int error = 0;
  if (::stat(port.path.c_str(), &st) != 0) {
    error = errno;
    if (error != ENOENT && error != ENOTDIR) return true;
  } else if (S_ISCHR(st.st_mode)) {
    errno = 0;
    if (open_for_use()) return true;
    error = errno;
    if (error != ENODEV && error != ENXIO) return true;
  } else {
    return true;
  }
  if (notes != nullptr) notes->output_failed(port.path, error);
  return false;
}

bool command_gone(BiosPortDevice& port) {
  if (port.pid < 0) return false;
  if (port.failed) return true;
  int status = -1;
  if (!child_ended(port.pid, status)) return false;
  port.ended = true;
  port.end_status = status;
  port.failed = true;
  return true;
}

std::string close_port_device(BiosPortDevice& port, FileGuard* guard,
                              const CommandEnding& ending) {
  std::string reason;
  if (port.fd >= 0 && port.pid >= 0) {
    reason = end_command(port, ending);
  } else if (port.fd >= 0) {
    if (!port.failed) drain_output(port.fd);
    if (guard != nullptr) guard->release_writer(port.fd);
    ::close(port.fd);
  }
  port.fd = -1;
  port.unread_fd = -1;
  port.pid = -1;
  port.readable = false;
  port.failed = false;
  port.ended = false;
  port.end_status = -1;
  return reason;
}

}  // namespace psdrv
