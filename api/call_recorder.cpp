// Each call becomes the script line that makes the same call (script/
// call_script_writer.h). What the driver reads of the arrays is written, no
// more: at most 128 words and 2048 points, with nint= and npts= where the
// host's counts are larger; ctl6= only where the handle differs from the one
// psdrv would pass by itself (script/handle_rule.h): 1 on an open, else the
// one the last open workstation returned.
#include "call_recorder.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "call_script.h"
#include "call_script_writer.h"
#include "core/call_arrays.h"
#include "core/limits.h"
#include "quoted.h"

namespace psdrv::api {
namespace {

// How long a line waits for a reader that is behind (a FIFO's, a
// terminal's) before the recording stops.
constexpr int kReaderPatienceMs = 1000;

// Bytes of an alert outside printable ASCII, as \xHH, so that the comment
// stays one line and says exactly what was shown.
std::string printable_text(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '\\') {
      out += c;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
  }
  return out;
}

}  // namespace

std::unique_ptr<CallRecorder> CallRecorder::open(const std::string& path, const Admit& admit,
                                                 std::string& error) {
  // Without waiting: a FIFO without a reader cannot be opened, as for the
  // driver's outputs.
  const int fd = ::open(path.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) {
    error = errno == ENXIO ? "it is a FIFO without a reader" : std::strerror(errno);
    return nullptr;
  }
  if (std::optional<std::string> refused = admit(fd)) {
    ::close(fd);
    error = std::move(*refused);
    return nullptr;
  }
  std::error_code ec;
  std::string absolute = std::filesystem::absolute(path, ec).string();
  return std::unique_ptr<CallRecorder>(new CallRecorder(fd, ec ? path : std::move(absolute)));
}

CallRecorder::CallRecorder(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

CallRecorder::~CallRecorder() { ::close(fd_); }

void CallRecorder::begin_session(const std::string& driver_dir) {
  std::error_code ec;
  const std::string cwd = std::filesystem::current_path(ec).string();
  write_line("# psdrv_load: a new session of the driver; replay it on its own with");
  write_line("#   cd " + shell_quoted(cwd) + " && psdrv --replay --driver-dir " +
             shell_quoted(driver_dir) + " " + shell_quoted(path_));
  handles_ = {};
}

void CallRecorder::note_option(std::string_view option) { write_line(script::option_note(option)); }

void CallRecorder::note_alert(std::string_view alert, int answer) {
  write_line("# alert answered with button " + std::to_string(answer) + ": " +
             printable_text(alert));
}

void CallRecorder::end_session() { write_line("# psdrv_unload"); }

void CallRecorder::record_call(const std::int16_t* control, const std::int16_t* int_in,
                               const std::int16_t* pts_in) {
  script::ScriptCall call;
  call.opcode = control[kCtlOpcode];
  call.sub_function = control[kCtlSubFunction];

  // An array the host did not hand over counts as empty, as the driver
  // takes it: a count of 0, no nint= or npts=.
  const auto int_count =
      int_in != nullptr ? static_cast<std::uint16_t>(control[kCtlIntInCount]) : std::uint16_t{0};
  const std::size_t words = std::min<std::size_t>(int_count, kMaxIntIn);
  if (words != 0) call.int_in.assign(int_in, int_in + words);
  if (int_count != words) call.int_count = int_count;

  const auto pts_count =
      pts_in != nullptr ? static_cast<std::uint16_t>(control[kCtlPtsInCount]) : std::uint16_t{0};
  const std::size_t points = std::min<std::size_t>(pts_count, kMaxPtsIn);
  if (points != 0) call.pts_in.assign(pts_in, pts_in + 2 * points);
  if (pts_count != points) call.pts_count = pts_count;

  if (control[kCtlHandle] != handles_.default_for(call.opcode)) call.handle = control[kCtlHandle];
  write_line(script::format_script_line(call));
}

void CallRecorder::call_returned(const std::int16_t* control) {
  handles_.returned(control[kCtlOpcode], control[kCtlHandle]);
}

void CallRecorder::write_line(std::string line) {
  if (failed_) return;
  line += '\n';
  std::string_view rest = line;
  while (!rest.empty()) {
    const ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    // A reader that is behind gets a moment; one that takes nothing for
    // kReaderPatienceMs stops the recording, never the host.
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd_, POLLOUT, 0};
      if (poll(&p, 1, kReaderPatienceMs) > 0) continue;
      errno = EAGAIN;
    }
    if (n <= 0) {
      const char* reason = n == 0           ? "nothing written"
                           : errno == EAGAIN ? "its reader takes nothing"
                                             : std::strerror(errno);
      std::fprintf(stderr, "psdrv: cannot record the calls to '%s': %s; recording stops\n",
                   host::escaped(path_).c_str(), reason);
      failed_ = true;
      return;
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace psdrv::api
