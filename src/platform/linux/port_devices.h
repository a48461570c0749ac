// The host devices behind numbered BIOS ports: a path per port, or a command
// that the port's bytes are piped into, and its descriptor once the backend
// has opened it.
//
// A port's device is opened on first use and kept open. A FIFO is written
// only, never read; a regular file standing in for a printer takes every
// byte at its end, whoever else writes it; a file that the driver reads is
// refused (see FileGuard). A tty is drained before it is closed.
//
// A command is only ever what the host's own command line names
// (set_command); no path, whatever it spells, starts one. It is started
// when the port is first used, and ended when the host ends the document
// (end_commands): its input is closed, so that it sees the end of the
// bytes, and it is waited for. A command that exits with a status other
// than 0, is killed, or stops reading its input before it has every byte
// has failed; the host hears of it as an output failure.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/linux/file_guard.h"

namespace psdrv {

class FailureNotes;

struct BiosPortDevice {
  std::string path;     // the host device, when there is no command
  std::string command;  // the command the bytes are piped into, or empty
  int fd = -1;
  pid_t pid = -1;         // the running command
  bool readable = false;  // the device can answer (a tty): its input is read
  bool failed = false;    // the device reported an error or hung up

  // A command that has not started: it starts with the first byte, so that
  // a document that sends none (its output switched off) prints no empty
  // job. Until then the port reads as ready.
  bool command_waiting() const { return !command.empty() && fd < 0 && !failed; }
};

// A port's command that failed.
struct PortCommandFailure {
  unsigned port = 0;  // the port's index, from 0
  std::string command;
  std::string reason;  // "exited with status 1", "stopped reading its input ..."
};

// Opens the device of a port for output, and for input too when with_read
// is set and the device is one that can answer; starts the port's command
// when it has one. False when it cannot be opened or started, or the guard
// refuses it.
bool open_port_device(BiosPortDevice& port, bool with_read, FileGuard* guard);

// Whether a port's device is there at all: a command always is; a path is
// when it names something (a device node, a FIFO, a file), and a device node
// only with its device behind it (the open does not answer ENODEV or ENXIO).
// A port that is there may still be one that does not answer. Why it is not
// there goes to notes, when given.
bool port_device_present(const BiosPortDevice& port, FailureNotes* notes);

// Closes a port's device (draining a tty that still works) and forgets the
// failure, so that the next use opens it afresh. A command is ended and
// waited for; the reason it failed is returned, empty when it did not fail
// or the port has no command.
std::string close_port_device(BiosPortDevice& port, FileGuard* guard);

template <unsigned Ports>
class PortDevices {
 public:
  // Ports 0 .. Ports-1 start as prefix0, prefix1, ... ("/dev/lp" -> /dev/lp0).
  explicit PortDevices(const char* prefix) {
    for (unsigned i = 0; i < Ports; ++i) ports_[i].path = prefix + std::to_string(i);
  }
  ~PortDevices() {
    for (unsigned i = 0; i < Ports; ++i) close(i);
  }
  PortDevices(const PortDevices&) = delete;
  PortDevices& operator=(const PortDevices&) = delete;

  // Names the host device of a port and closes the one open there. False for
  // a port outside the table or an empty path.
  bool set_path(unsigned index, const char* host_path) {
    if (index >= Ports || host_path == nullptr || host_path[0] == '\0') return false;
    close(index);
    ports_[index].path = host_path;
    ports_[index].command.clear();
    return true;
  }

  // Pipes the port's bytes into a command instead, run by /bin/sh. False
  // for a port outside the table or an empty command.
  bool set_command(unsigned index, const char* command) {
    if (index >= Ports || command == nullptr || command[0] == '\0') return false;
    close(index);
    ports_[index].path.clear();
    ports_[index].command = command;
    return true;
  }

  // Closes a port's device; a failed command is kept for end_commands().
  void close(unsigned index) {
    if (index >= Ports) return;
    BiosPortDevice& p = ports_[index];
    std::string reason = close_port_device(p, guard_);
    if (!reason.empty()) failures_.push_back({index, p.command, std::move(reason)});
  }

  // Ends every command that runs, and returns the failures of all commands
  // ended since the last call (also those that a retry ended and started
  // again), in the order they ended.
  std::vector<PortCommandFailure> end_commands() {
    for (unsigned i = 0; i < Ports; ++i) {
      if (ports_[i].pid >= 0) close(i);
    }
    std::vector<PortCommandFailure> failures;
    failures.swap(failures_);
    return failures;
  }

  void set_guard(FileGuard* guard) { guard_ = guard; }
  FileGuard* guard() const { return guard_; }

  // The port, or null outside the table.
  BiosPortDevice* port(unsigned index) { return index < Ports ? &ports_[index] : nullptr; }

 private:
  BiosPortDevice ports_[Ports];
  FileGuard* guard_ = nullptr;
  std::vector<PortCommandFailure> failures_;
};

}  // namespace psdrv
