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
#include "terminal_alerts.h"

namespace psdrv::host {
namespace {

constexpr char kStdinName[] = "<stdin>";

int usage_error(std::ostream& err, const std::string& message) {
  err << "psdrv: " << message << "\nTry 'psdrv --help'.\n";
  return kExitUsage;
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
    error = "cannot read '" + path + "': it is a directory";
    return std::nullopt;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read '" + path + "': " + std::strerror(errno);
    return std::nullopt;
  }
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) {
    error = "cannot read '" + path + "'";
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
    return kExitRan;
  }
  if (options.list_calls) {
    out << format_call_list();
    return kExitRan;
  }

  std::string error;
  const std::optional<std::string> text = read_script(options.script, in, error);
  if (!text) return usage_error(err, error);
  const ParsedScript script = parse_script(*text);
  if (script.error) {
    err << format_script_error(options.script == "-" ? kStdinName : options.script, *script.error)
        << '\n';
    return kExitUsage;
  }

  std::error_code ec;
  std::string driver_dir;
  if (options.driver_dir) {
    if (!std::filesystem::is_directory(*options.driver_dir, ec)) {
      return usage_error(err,
                         "the driver directory '" + *options.driver_dir + "' is not a directory");
    }
    // Absolute, so that drive C stays put whatever the driver does.
    driver_dir = std::filesystem::absolute(*options.driver_dir, ec).string();
  } else {
    driver_dir = default_driver_dir();
    if (!std::filesystem::is_directory(driver_dir, ec)) {
      err << "psdrv: warning: the driver directory '" << driver_dir
          << "' is missing; use --driver-dir\n";
    }
  }

  TerminalAlerts alerts(err, options.alert_answer);
  HostSession session(options, driver_dir, alerts, &err);
  if (const std::optional<std::string> start_error = session.start()) {
    return usage_error(err, *start_error);
  }
  const bool output_off = session.run(script.calls, options.replies ? &out : nullptr);
  out.flush();
  if (output_off) {
    err << "psdrv: an output failure switched the output off\n";
    return kExitOutputOff;
  }
  return kExitRan;
}

}  // namespace psdrv::host
