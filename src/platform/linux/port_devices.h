// The host devices behind numbered BIOS ports: a path per port, and its
// descriptor once the backend has opened it.
#pragma once

#include <unistd.h>

#include <string>

namespace psdrv {

template <unsigned Ports>
class PortDevices {
 public:
  struct Port {
    std::string path;
    int fd = -1;
  };

  // Ports 0 .. Ports-1 start as prefix0, prefix1, ... ("/dev/lp" -> /dev/lp0).
  explicit PortDevices(const char* prefix) {
    for (unsigned i = 0; i < Ports; ++i) ports_[i].path = prefix + std::to_string(i);
  }
  ~PortDevices() {
    for (Port& p : ports_) close_port(p);
  }
  PortDevices(const PortDevices&) = delete;
  PortDevices& operator=(const PortDevices&) = delete;

  // Names the host device of a port and closes the one open there. False for
  // a port outside the table or an empty path.
  bool set_path(unsigned index, const char* host_path) {
    if (index >= Ports || host_path == nullptr || host_path[0] == '\0') return false;
    close_port(ports_[index]);
    ports_[index].path = host_path;
    return true;
  }

  // The port, or null outside the table.
  Port* port(unsigned index) { return index < Ports ? &ports_[index] : nullptr; }

 private:
  static void close_port(Port& p) {
    if (p.fd >= 0) ::close(p.fd);
    p.fd = -1;
  }

  Port ports_[Ports];
};

}  // namespace psdrv
