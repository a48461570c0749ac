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
// when the port is first used, in a process group of its own, and ended
// when the host ends the document (end_commands): its input is closed, so
// that it sees the end of the bytes, and it is waited for. A command that
// exits with a status other than 0, is killed, or has not taken every byte
// by the time it ends has failed; the host hears of it as an output
// failure.
//
// A command that ends while its document is still being printed can never
// print the rest: the port then takes the remaining bytes without sending
// them anywhere and reads as a ready device (so the driver does not wait
// for a printer that will never answer), until the host, after the call,
// ends the command and reports it (end_lost_commands).
//
// Once its input is closed, a command gets kCommandGraceMilliseconds to
// end. One whose document is lost (the output is off), or whose user has
// interrupted, is then ended with its process group; for the others psdrv
// says which command it waits for and waits on, until the command ends or
// the user interrupts.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/interrupt_service.h"
#include "platform/linux/file_guard.h"

namespace psdrv {

class FailureNotes;

// How long a command may take to end after its input is closed before it
// is ended, or, when it prints a document that is whole, before psdrv says
// that it waits for it.
inline constexpr int kCommandGraceMilliseconds = 5000;

struct BiosPortDevice {
  std::string path;     // the host device, when there is no command
  std::string command;  // the command the bytes are piped into, or empty
  int fd = -1;
  // The command's input, as we also hold it: what it left there.
  int unread_fd = -1;
  pid_t pid = -1;         // the running command
  bool readable = false;  // the device can answer (a tty): its input is read
  bool failed = false;    // the device reported an error or hung up; the command was lost
  bool ended = false;     // the command ended while its document was being printed
  int end_status = -1;    // and its wait status

  // A command that has not started: it starts with the first byte, so that
  // a document that sends none (its output switched off) prints no empty
  // job. Until then the port reads as ready.
  bool command_waiting() const { return !command.empty() && fd < 0 && !failed; }
  // A command that can no longer print its document (it ended early, or a
  // write to it failed): see above.
  bool command_lost() const { return pid >= 0 && failed; }
};

// A port's command that failed.
struct PortCommandFailure {
  unsigned port = 0;  // the port's index, from 0
  std::string command;
  std::string reason;  // "exited with status 1", "stopped reading its input ..."
};

// How the host ends a port's command.
struct CommandEnding {
  // The document is lost anyway (the output is off): the command gets the
  // grace, then it is ended.
  bool output_off = false;
  int grace_ms = kCommandGraceMilliseconds;
  // The user's interrupt ends the wait beyond the grace.
  InterruptService* interrupts = nullptr;
  // Called once when a command still runs a grace after its input was
  // closed, and psdrv goes on waiting for it.
  std::function<void()> on_long_wait;
};

// Opens the device of a port for output, and for input too when with_read
// is set and the device is one that can answer; starts the port's command
// when it has one. False when it cannot be opened or started, or the guard
// refuses it.
bool open_port_device(BiosPortDevice& port, bool with_read, FileGuard* guard);

// Whether a port's device is there at all: a command always is; a path is
// when it names something (a device node, a FIFO, a file), and a device node
// only with its device behind it (its open does not answer ENODEV or ENXIO).
// A device node is asked by opening it for use (open_for_use, true when the
// port's descriptor is open), never by an open and close of its own: closing
// a tty hangs up its line (a pty's master reads the hang-up, a modem drops
// DTR). A port that is there may still be one that does not answer. Why it
// is not there goes to notes, when given.
bool port_device_present(const BiosPortDevice& port, FailureNotes* notes,
                         const std::function<bool()>& open_for_use);

// For a write to a port's command that would have to wait (its pipe is
// full): true, with the port marked as lost, when the command has ended.
bool command_gone(BiosPortDevice& port);

// Closes a port's device (draining a tty that still works) and forgets the
// failure, so that the next use opens it afresh. A command is ended as
// `ending` says and waited for; the reason it failed is returned, empty when
// it did not fail or the port has no command.
std::string close_port_device(BiosPortDevice& port, FileGuard* guard,
                              const CommandEnding& ending);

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
  // A command ended here, outside the end of a document, gets the grace.
  void close(unsigned index, bool output_off = true) {
    if (index >= Ports) return;
    BiosPortDevice& p = ports_[index];
    CommandEnding ending;
    ending.output_off = output_off;
    ending.grace_ms = grace_ms_;
    ending.interrupts = interrupts_;
    if (on_long_wait_) {
      const std::string command = p.command;
      ending.on_long_wait = [this, index, command] { on_long_wait_(index, command); };
    }
    std::string reason = close_port_device(p, guard_, ending);
    if (!reason.empty()) failures_.push_back({index, p.command, std::move(reason)});
  }

  // Ends every command that runs, at the end of its document: one whose
  // document is lost (output_off) gets the grace, the others as long as
  // they take, unless the user interrupts. Returns the failures of all
  // commands ended since the last call (also those that a retry ended and
  // started again), in the order they ended.
  std::vector<PortCommandFailure> end_commands(bool output_off) {
    for (unsigned i = 0; i < Ports; ++i) {
      if (ports_[i].pid >= 0) close(i, output_off);
    }
    return take_failures();
  }

  // True while a port's command runs or a failure waits to be taken: else
  // neither end_commands nor end_lost_commands has anything to do.
  bool has_commands() const {
    if (!failures_.empty()) return true;
    for (unsigned i = 0; i < Ports; ++i) {
      if (ports_[i].pid >= 0) return true;
    }
    return false;
  }

  // Ends the commands that were lost during a call (see above).
  std::vector<PortCommandFailure> end_lost_commands() {
    for (unsigned i = 0; i < Ports; ++i) {
      if (ports_[i].command_lost()) close(i, true);
    }
    return take_failures();
  }

  void set_guard(FileGuard* guard) { guard_ = guard; }
  FileGuard* guard() const { return guard_; }
  void set_interrupts(InterruptService* interrupts) { interrupts_ = interrupts; }
  // True once the user has interrupted: a device wait of the backend ends.
  bool interrupted() const { return interrupts_ != nullptr && interrupts_->requested(); }
  void set_grace_milliseconds(int milliseconds) { grace_ms_ = milliseconds; }
  // Told with the port's index and command when psdrv goes on waiting for
  // a command a grace after its input was closed.
  void set_on_long_wait(std::function<void(unsigned, const std::string&)> on_long_wait) {
    on_long_wait_ = std::move(on_long_wait);
  }

  // The port, or null outside the table.
  BiosPortDevice* port(unsigned index) { return index < Ports ? &ports_[index] : nullptr; }

 private:
  std::vector<PortCommandFailure> take_failures() {
    std::vector<PortCommandFailure> failures;
    failures.swap(failures_);
    return failures;
  }

  BiosPortDevice ports_[Ports];
  FileGuard* guard_ = nullptr;
  InterruptService* interrupts_ = nullptr;
  int grace_ms_ = kCommandGraceMilliseconds;
  std::function<void(unsigned, const std::string&)> on_long_wait_;
  std::vector<PortCommandFailure> failures_;
};

}  // namespace psdrv
