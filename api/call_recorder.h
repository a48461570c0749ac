// The call recorder of the library: with PSDRV_RECORD=FILE, every call a
// host makes is appended to FILE as a line of a call script, so that psdrv
// replays the host's run to the same bytes. Comments note what the script
// cannot hold: the driver directory and the host's settings (as the psdrv
// options that give them), and the answers of the alerts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "handle_rule.h"
#include "recording_notes.h"

namespace psdrv::api {

class CallRecorder {
 public:
  // Says whether a descriptor just opened for the recording may be written:
  // the reason when it may not (it is one of the driver's own files).
  using Admit = std::function<std::optional<std::string>(int fd)>;

  // A recorder appending to path (created when missing); empty, with the
  // reason in error, when the file cannot be opened for writing or admit
  // refuses it. The recording is an output like the driver's: a FIFO is
  // opened only when it has a reader, and nothing waits for a reader that
  // stops taking lines (see write_line).
  static std::unique_ptr<CallRecorder> open(const std::string& path, const Admit& admit,
                                            std::string& error);
  ~CallRecorder();
  CallRecorder(const CallRecorder&) = delete;
  CallRecorder& operator=(const CallRecorder&) = delete;

  // The head of a session: where it ran and the psdrv command that replays it.
  void begin_session(const std::string& driver_dir);
  // A setting of the host as the psdrv option that gives it ("--drive D=...").
  void note_option(std::string_view option);
  void note_alert(std::string_view alert, int answer);
  void end_session();

  // The call the host is about to make, as its arrays hold it.
  void record_call(const std::int16_t* control, const std::int16_t* int_in,
                   const std::int16_t* pts_in);
  // After the call: an open workstation sets the handle that later calls
  // pass without writing it.
  void call_returned(const std::int16_t* control);

 private:
  CallRecorder(int fd, std::string path);
  // Appends one line in one write, so that lines of several processes never
  // mix. After a failure the recorder says so once and writes no more; a
  // reader (of a FIFO, a terminal) that takes nothing for a second is one.
  void write_line(std::string line);

  int fd_;
  std::string path_;
  script::HandleRule handles_;  // what psdrv would pass without ctl6=
  bool failed_ = false;
};

// Text in single quotes for a shell command line.
using script::shell_quoted;

}  // namespace psdrv::api
