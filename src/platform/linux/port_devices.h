// The host devices behind numbered BIOS ports: a path per port, and its
// descriptor once the backend has opened it.
//
// A port's device is opened on first use and kept open. A FIFO is written
// only, never read; a regular file standing in for a printer takes every
// byte at its end, whoever else writes it; a file that the driver reads is
// refused (see FileGuard). A tty is drained before it is closed.
#pragma once

#include <string>

#include "platform/linux/file_guard.h"

namespace psdrv {

struct BiosPortDevice {
  std::string path;
  int fd = -1;
  bool readable = false;  // the device can answer (a tty): its input is read
  bool failed = false;    // the device reported an error or hung up
};

// Opens the device of a port for output, and for input too when with_read
// is set and the device is one that can answer. False when it cannot be
// opened or the guard refuses it.
bool open_port_device(BiosPortDevice& port, bool with_read, FileGuard* guard);

// Closes a port's device (draining a tty that still works) and forgets the
// failure, so that the next use opens it afresh.
void close_port_device(BiosPortDevice& port, FileGuard* guard);

template <unsigned Ports>
class PortDevices {
 public:
  // Ports 0 .. Ports-1 start as prefix0, prefix1, ... ("/dev/lp" -> /dev/lp0).
  explicit PortDevices(const char* prefix) {
    for (unsigned i = 0; i < Ports; ++i) ports_[i].path = prefix + std::to_string(i);
  }
  ~PortDevices() {
    for (BiosPortDevice& p : ports_) close_port_device(p, guard_);
  }
  PortDevices(const PortDevices&) = delete;
  PortDevices& operator=(const PortDevices&) = delete;

  // Names the host device of a port and closes the one open there. False for
  // a port outside the table or an empty path.
  bool set_path(unsigned index, const char* host_path) {
    if (index >= Ports || host_path == nullptr || host_path[0] == '\0') return false;
    close_port_device(ports_[index], guard_);
    ports_[index].path = host_path;
    return true;
  }

  void set_guard(FileGuard* guard) { guard_ = guard; }
  FileGuard* guard() const { return guard_; }

  // The port, or null outside the table.
  BiosPortDevice* port(unsigned index) { return index < Ports ? &ports_[index] : nullptr; }

 private:
  BiosPortDevice ports_[Ports];
  FileGuard* guard_ = nullptr;
};

}  // namespace psdrv
