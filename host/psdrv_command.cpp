#include "psdrv_command.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include "call_names.h"
#include "call_script.h"
#include "host_session.h"
#include "options.h"
#include "preview.h"
#include "quoted.h"
#include "terminal_alerts.h"

namespace psdrv::host {
namespace {

constexpr char kStdinName[] = "<stdin>";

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

// The whole script, or empty with the reason in `error`.
std::optional<std::string> read_script(const std::string& path, std::istream& in,
                                       std::string& error) {
  if (path == "-") {
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
      error = "cannot read the script from standard input";
      return std::nullopt;
    }
    return text;
  }
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = "cannot read " + host::quoted(path) + ": it is a directory";
    return std::nullopt;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read " + host::quoted(path) + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) {
    error = "cannot read " + host::quoted(path);
    return std::nullopt;
  }
  return text;
}

}  // namespace

int run_psdrv(int argc, const char* const* argv, std::istream& in, std::ostream& out,
              std::ostream& err) {
  const ParsedOptions parsed = parse_options(argc, argv);
  if (parsed.error) return usage_error(err, *parsed.error);
  const Options& options = parsed.options;

  if (options.help) {
    out << usage_text(default_driver_dir());
    return finish_output(out, err, kExitRan);
  }
  if (options.version) {
    out << "psdrv " << kPsdrvVersion << '\n';
    return finish_output(out, err, kExitRan);
  }
  if (options.list_calls) {
    out << format_call_list();
    return finish_output(out, err, kExitRan);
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

  std::string error;
  const std::optional<std::string> text = read_script(options.script, in, error);
  if (!text) return usage_error(err, error);
  const ParsedScript script = parse_script(*text);
  if (script.error) {
    err << format_script_error(options.script == "-" ? kStdinName : escaped(options.script),
                               *script.error)
        << '\n';
    return kExitUsage;
  }

  std::error_code ec;
  std::string driver_dir;
  if (options.driver_dir) {
    if (!std::filesystem::is_directory(*options.driver_dir, ec)) {
      return usage_error(
          err, "the driver directory " + host::quoted(*options.driver_dir) + " is not a directory");
    }
    // Absolute, so that drive C stays put whatever the driver does.
    driver_dir = std::filesystem::absolute(*options.driver_dir, ec).string();
  } else {
    driver_dir = default_driver_dir();
  }

  TerminalAlerts alerts(err, options.alert_answer);
  HostSession session(options, driver_dir, alerts, &err);
  if (const std::optional<std::string> start_error = session.start()) {
    return usage_error(err, *start_error);
  }
  const HostSession::Outcome outcome = session.run(script.calls, options.replies ? &out : nullptr);
  int status = kExitRan;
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
  if (options.preview && !make_preview(ghostscript, session.documents(), *options.preview, err)) {
    status = kExitOutputOff;
  }
  return finish_output(out, err, status, outcome.replies_failed_at != 0);
}

}  // namespace psdrv::host
