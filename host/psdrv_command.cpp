#include "psdrv_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "call_names.h"
#include "call_script.h"
#include "font_list.h"
#include "host_session.h"
#include "linux_services.h"
#include "map_file.h"
#include "map_text.h"
#include "options.h"
#include "platform/linux/signal_interrupts.h"
#include "platform/linux/temp_files.h"
#include "preview.h"
#include "progress_line.h"
#include "quoted.h"
#include "replay_options.h"
#include "terminal_alerts.h"

namespace psdrv::host {
namespace {

constexpr char kStdinName[] = "<stdin>";

// The progress line goes to standard error when that is a terminal, and not
// while the replies go to the same terminal line by line.
bool shows_progress(const std::ostream& standard_error, const Options& options) {
  if (&standard_error != &std::cerr || ::isatty(STDERR_FILENO) == 0) return false;
  return !(options.replies && ::isatty(STDOUT_FILENO) != 0);
}

int usage_error(std::ostream& err, const std::string& message) {
  err << "psdrv: " << message << "\nTry 'psdrv --help'.\n";
  return kExitUsage;
}

void say_output_failed(std::ostream& err, int error, const std::string& after) {
  err << "psdrv: cannot write the standard output";
  if (error != 0) err << ": " << std::strerror(error);
  err << after << '\n';
}

// Flushes the standard output: text that could not be written there (a full
// disk, a closed pipe) is a failure of the run, not a success. said: the
// failure has been reported already.
int finish_output(std::ostream& out, std::ostream& err, int status, bool said = false) {
  errno = 0;
  out.flush();
  if (out) return status;
  if (!said) say_output_failed(err, errno, "");
  return kExitOutputOff;
}

// The script and the streams of its two readings: a regular file is read
// twice; standard input, and any file that cannot be read again (a pipe, a
// FIFO), is copied on the first reading into a temporary file that is
// already unlinked, and the second reading takes that copy.
class ScriptSource {
 public:
  // Opens the script; the reason when it cannot be read.
  std::optional<std::string> open(const std::string& path, std::istream& in) {
    name_ = path == "-" ? kStdinName : escaped(path);
    if (path == "-") {
      first_ = &in;
      read_error_ = "cannot read the script from standard input";
      return open_spool("standard input");
    }
    read_error_ = "cannot read " + host::quoted(path);
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
      return read_error_ + ": it is a directory";
    }
    file_.open(path, std::ios::binary);
    if (!file_) return read_error_ + ": " + std::strerror(errno);
    first_ = &file_;
    if (std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    return open_spool(host::quoted(path));
  }

  const std::string& name() const { return name_; }
  std::istream& first() { return *first_; }
  // Where the first reading copies the script; none for a regular file.
  std::ostream* copy() { return spooled_ ? &spool_ : nullptr; }
  // The stream of the second reading, at the script's start.
  std::istream& second() {
    if (spooled_) spool_.flush();
    std::istream& again = spooled_ ? static_cast<std::istream&>(spool_) : file_;
    again.clear();
    again.seekg(0);
    return again;
  }
  // What a failed reading says.
  const std::string& read_error() const { return read_error_; }
  std::string spool_error() const {
    return "cannot copy the script from " + spooled_from_ + " to a temporary file in " +
           host::quoted(spool_dir());
  }

 private:
  static std::string spool_dir() { return temp_directory(); }

  std::optional<std::string> open_spool(const std::string& from) {
    spooled_ = true;
    spooled_from_ = from;
    std::string path = spool_dir() + "/psdrv-script-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) return spool_error() + ": " + std::strerror(errno);
    spool_.open(path, std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary);
    ::close(fd);
    // The copy lives as long as the stream; nothing is left behind.
    ::unlink(path.c_str());
    if (!spool_) return spool_error();
    return std::nullopt;
  }

  std::string name_;
  std::string read_error_;
  std::istream* first_ = nullptr;
  std::ifstream file_;
  std::fstream spool_;
  bool spooled_ = false;
  std::string spooled_from_;
};

// The driver directory of the run into dir; the usage error when it is none.
std::optional<std::string> find_driver_dir(const Options& options, std::string& dir) {
  if (!options.driver_dir) {
    dir = default_driver_dir();
    return std::nullopt;
  }
  // Absolute, so that drive C stays put whatever the driver does.
  const std::optional<std::string> absolute = host::absolute_directory(*options.driver_dir);
  if (!absolute) {
    return "the driver directory " + host::quoted(*options.driver_dir) + " is not a directory";
  }
  dir = *absolute;
  return std::nullopt;
}

// psdrv --list-fonts: the font table of an open workstation with the run's
// driver directory and drives.
int list_fonts(const Options& options, std::ostream& out, std::ostream& err) {
  std::string driver_dir;
  if (std::optional<std::string> error = find_driver_dir(options, driver_dir)) {
    return usage_error(err, *error);
  }
  TerminalAlerts alerts(err, options.alert_answer);
  HostSession session(options, driver_dir, alerts, &err);
  if (const std::optional<std::string> start_error = session.start()) {
    return usage_error(err, *start_error);
  }
  out << format_font_list(session.services());
  return finish_output(out, err, kExitRan);
}

// An interpreter output that is the very file of psdrv's standard output or
// error (a name of it, a link to it) would mix the documents into the
// replies or the messages: the reason, when it is.
std::optional<std::string> output_is_a_standard_stream(const std::string& name) {
  struct stat named {};
  if (::stat(name.c_str(), &named) != 0) return std::nullopt;
  for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat stream {};
    if (fstat(fd, &stream) == 0 && stream.st_dev == named.st_dev && stream.st_ino == named.st_ino) {
      return "--interpreter-output " + host::quoted(name) + " is psdrv's standard " +
             (fd == STDOUT_FILENO ? "output" : "error") + "; name a file of its own";
    }
  }
  return std::nullopt;
}

// The status of a run that the user's interrupt stopped, after its line:
// 128 and the signal's number, as a shell reports a program the signal
// ended; 0 when no interrupt came.
int interrupted_status(SignalInterrupts* interrupts, std::ostream& err, const std::string& where) {
  if (interrupts == nullptr || !interrupts->requested()) return 0;
  err << "psdrv: interrupted " << where << '\n' << std::flush;
  return kExitSignalBase + interrupts->signal_number();
}

// --map: writes the run's document map; false, with the reason told, when
// it could not be written.
bool write_map(const std::string& name, const std::string& script, HostSession& session,
               std::ostream& out, std::ostream& err) {
  MapFile file;
  file.name = name;
  file.script_path = script;
  file.script_name = session.script_name();
  file.run_wrote = [&session](const std::string& path) { return session.wrote(path); };
  LinuxServices& services = session.services();
  file.admit = [&services](int fd) { return services.admit_output(fd); };
  const std::optional<std::string> error =
      write_map_file(file, services.document_map(), out);
  if (!error) return true;
  err << "psdrv: --map: " << *error << '\n';
  return false;
}

}  // namespace

int run_psdrv(int argc, const char* const* argv, std::istream& in, std::ostream& out,
              std::ostream& standard_error, SignalInterrupts* interrupts) {
  // Every message takes the progress line of a long run off the terminal
  // before it is written.
  ProgressLine progress(standard_error);
  ProgressGuard guard(standard_error, progress);
  std::ostream err(&guard);
  const ParsedOptions parsed = parse_options(argc, argv);
  if (parsed.error) return usage_error(err, *parsed.error);
  Options options = parsed.options;

  if (options.help) {
    out << usage_text(default_driver_dir());
    return finish_output(out, err, kExitRan);
  }
  if (options.version) {
    out << "psdrv " << kPsdrvVersion << '\n';
    return finish_output(out, err, kExitRan);
  }
  if (options.list_calls) {
    out << script::format_call_list();
    return finish_output(out, err, kExitRan);
  }
  if (options.list_fonts) return list_fonts(options, out, err);

  if (options.interpreter == InterpreterChoice::kGhostscript) {
    if (const std::optional<std::string> error =
            output_is_a_standard_stream(options.interpreter_output)) {
      return usage_error(err, *error);
    }
  }

  // Before any call: a preview that cannot be made is known now.
  std::string ghostscript;
  if (options.preview) {
    ghostscript = find_ghostscript();
    if (ghostscript.empty()) {
      err << "psdrv: --preview needs Ghostscript (the gs command), which is not installed: "
             "install the package ghostscript, or leave --preview out\n";
      return kExitUsage;
    }
  }

  // The first reading checks every line and counts the calls.
  ScriptSource source;
  if (const std::optional<std::string> error = source.open(options.script, in)) {
    return usage_error(err, *error);
  }
  int call_count = 0;
  std::vector<script::OptionNote> notes;
  {
    script::ScriptReader check(source.first(), source.copy());
    check.check_only();
    if (options.replay) check.keep_option_notes(notes);
    for (script::ScriptCall call; check.next(call);) continue;
    if (check.error()) {
      err << script::format_script_error(source.name(), *check.error()) << '\n';
      return kExitUsage;
    }
    if (check.read_failed()) return usage_error(err, source.read_error());
    if (check.copy_failed()) return usage_error(err, source.spool_error());
    call_count = check.calls();
  }
  if (options.replay) {
    if (const std::optional<std::string> error =
            take_noted_options(notes, source.name(), argc, argv, options, err)) {
      return usage_error(err, *error);
    }
  }

  std::string driver_dir;
  if (std::optional<std::string> error = find_driver_dir(options, driver_dir)) {
    return usage_error(err, *error);
  }

  // From here on a document may be open: the user's interrupt ends it in
  // order. Before, the signals keep their actions, as nothing is lost.
  if (interrupts != nullptr) interrupts->take_over();
  TerminalAlerts alerts(err, options.alert_answer);
  alerts.set_interrupts(interrupts);
  HostSession session(options, driver_dir, alerts, &err);
  session.set_interrupts(interrupts);
  if (const std::optional<std::string> start_error = session.start()) {
    return usage_error(err, *start_error);
  }
  session.report_to(source.name(), &progress);
  progress.start(shows_progress(standard_error, options), call_count);
  // The second reading makes the calls.
  script::ScriptReader reader(source.second());
  script::CheckedCalls calls(reader, call_count);
  const HostSession::Outcome outcome = session.run(calls, options.replies ? &out : nullptr);
  progress.clear();
  // The map of what the run wrote, also of a run the user interrupted: its
  // document was closed in order.
  const bool map_written = !options.map || write_map(*options.map, options.script, session, out, err);
  if (outcome.interrupted_at != 0) {
    // The user asked to stop: nothing more is done, no preview is made.
    std::string where = "at " + source.name() + ":" + std::to_string(outcome.interrupted_at);
    if (outcome.interrupted_close) {
      where += outcome.output_off ? "; the output had been switched off (see above)"
                                  : "; the document holds the pages before it";
    }
    return interrupted_status(interrupts, err, where);
  }
  int status = map_written ? kExitRan : kExitOutputOff;
  if (outcome.replies_failed_at != 0) {
    say_output_failed(err, outcome.replies_error,
                      "; the run stopped at line " + std::to_string(outcome.replies_failed_at));
    status = kExitOutputOff;
  }
  if (outcome.left_open) {
    err << "psdrv: warning: the script ended with the workstation open; the document was "
           "delivered as far as it was written, without a trailer\n";
    status = kExitOutputOff;
  }
  if (outcome.output_off) {
    err << "psdrv: an output failure switched the output off\n";
    status = kExitOutputOff;
  }
  if (outcome.replies_failed_at == 0 && calls.differed()) {
    if (calls.error()) err << script::format_script_error(source.name(), *calls.error()) << '\n';
    err << "psdrv: " << source.name()
        << " changed while it ran; the run stopped where it no longer matched the checked script\n";
    status = kExitUsage;
  }
  if (options.preview) {
    PreviewRun preview;
    preview.gs = ghostscript;
    preview.run_wrote = [&session](const std::string& path) { return session.wrote(path); };
    preview.interrupted = [interrupts] { return interrupts != nullptr && interrupts->requested(); };
    preview.trace = [&session](std::size_t document, std::uint64_t byte) {
      const std::optional<ByteOrigin> origin = session.services().document_map().origin(
          session.document_numbers().at(document), byte, byte, session.documents().at(document));
      return origin ? error_trace_line(session.script_name(), *origin) : std::string();
    };
    if (!make_preview(preview, session.documents(), *options.preview, err)) {
      if (const int stopped = interrupted_status(interrupts, err, "while the preview was made")) {
        return stopped;
      }
      status = kExitOutputOff;
    }
  }
  return finish_output(out, err, status, outcome.replies_failed_at != 0);
}

}  // namespace psdrv::host
