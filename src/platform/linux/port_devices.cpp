#include "platform/linux/port_devices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/device_io.h"

namespace psdrv {

bool open_port_device(BiosPortDevice& port, bool with_read, FileGuard* guard) {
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

void close_port_device(BiosPortDevice& port, FileGuard* guard) {
  if (port.fd >= 0) {
    if (!port.failed) drain_output(port.fd);
    if (guard != nullptr) guard->release_writer(port.fd);
    ::close(port.fd);
  }
  port.fd = -1;
  port.readable = false;
  port.failed = false;
}

}  // namespace psdrv
