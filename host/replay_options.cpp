/*
 * Merges the options noted in a script with those of the command line. Each note is parsed alone
 * and passes a chain of checks; one that fails a check is left with a reason, while a value the
 * parser refuses ends the whole call with an error. The accepted notes are then put before the
 * user's arguments and everything is parsed again as one command line. Until that second parse
 * succeeds, neither the caller's options nor the error stream is touched.
 */
#include "replay_options.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <string_view>

#include "quoted.h"

namespace psdrv::host {
namespace {

// The options a recording notes: the settings of a host of the library.
constexpr std::string_view kNotedOptions[] = {
    "--drive",       "--com",         "--lpt", "--port-index", "--interpreter",
    "--interpreter-device", "--interpreter-output",
};

bool noted_kind(std::string_view name) {
  return std::find(std::begin(kNotedOptions), std::end(kNotedOptions), name) !=
         std::end(kNotedOptions);
}

// Whether a port's device is a regular file that holds data: a port empties
// its file when psdrv starts, which only the command line may ask for.
bool holds_data(const std::vector<PortDevice>& ports) {
  for (const PortDevice& port : ports) {
    std::error_code error;
    // The error test comes last because file_size() returns the largest possible value when it
    // fails, which would otherwise pass as a size above 0.
    if (std::filesystem::is_regular_file(port.device, error) &&
        std::filesystem::file_size(port.device, error) > 0 && !error) {
      return true;
    }
  }
  return false;
}

// Whether the command line gives the option itself, in either form.
bool on_command_line(int argc, const char* const* argv, std::string_view name) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Arguments behind "--" are not options, so a match there would not count.
    if (arg == "--") break;
    // The character after the name must be '=': "--interpreter=none" gives --interpreter, but
    // "--interpreter-device=x" does not, although it starts with the same text.
    if (arg == name || (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=')) {
      return true;
    }
  }
  return false;
}

// Why the command line's own options leave no room for one noted, or empty.
std::optional<std::string> given_by_command_line(const Options& user, const Options& noted,
                                                 std::string_view name, int argc,
                                                 const char* const* argv) {
  // Drives and ports conflict by letter or number, not by option name: a noted drive D is still
  // taken when the command line maps only E. The noted options come from parsing this single
  // option, so front() is the entry it made.
  if (name == "--drive") {
    const char letter = noted.drives.front().letter;
    for (const DriveMapping& drive : user.drives) {
      if (drive.letter == letter) return std::string("the command line maps drive ") + letter;
    }
    return std::nullopt;
  }
  if (name == "--com" || name == "--lpt") {
    const bool serial = name == "--com";
    const unsigned number = (serial ? noted.serial_devices : noted.parallel_devices).front().number;
    for (const PortDevice& port : serial ? user.serial_devices : user.parallel_devices) {
      if (port.number == number) {
        return "the command line gives " + std::string(serial ? "COM" : "LPT") + std::to_string(number);
      }
    }
    return std::nullopt;
  }
  // The other options are compared by name, since a parsed value alone would not show whether the
  // user gave it or it is a default.
  if (on_command_line(argc, argv, name)) return "the command line gives " + std::string(name);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> take_noted_options(const std::vector<script::OptionNote>& notes,
                                              const std::string& script_name, int argc,
                                              const char* const* argv, Options& options,
                                              std::ostream& err) {
  std::vector<std::string> said;
  std::vector<std::string> taken = {argc > 0 ? argv[0] : "psdrv"};
  for (const script::OptionNote& note : notes) {
    const std::string where = script_name + ":" + std::to_string(note.line);
    const std::string text = escaped(note.option);
    const auto leave = [&](const std::string& why) {
      said.push_back("psdrv: --replay: " + where + ": not taken: " + text + " (" + why + ")");
    };
    if (!note.before_first_call) {
      leave("it is noted after the first call, where psdrv can no longer take it");
      continue;
    }
    const std::optional<script::NotedOption> option = script::read_noted_option(note.option);
    if (!option || !option->value) {
      leave("not an option with a value, as a recording notes one");
      continue;
    }
    if (!noted_kind(option->name)) {
      leave("a recording notes no " + escaped(option->name));
      continue;
    }
    const char* const alone[] = {"psdrv", option->name.c_str(), option->value->c_str()};
    const ParsedOptions parsed = parse_options(3, alone);
    if (parsed.error) return where + ": the noted option " + text + ": " + *parsed.error;
    const Options& noted = parsed.options;
    const bool command = std::any_of(noted.serial_devices.begin(), noted.serial_devices.end(),
                                     [](const PortDevice& port) { return port.command; }) ||
                         std::any_of(noted.parallel_devices.begin(), noted.parallel_devices.end(),
                                     [](const PortDevice& port) { return port.command; });
    if (command) {
      leave("a port that starts a command; only the command line can give one");
      continue;
    }
    if (holds_data(noted.serial_devices) || holds_data(noted.parallel_devices)) {
      leave("a file that holds data, which the port would empty; give it on the command line "
            "if that is meant");
      continue;
    }
    // options still holds only the command line's settings here, so notes are compared with those
    // and not with each other; two notes for one drive both reach the combined parse.
    if (const std::optional<std::string> why =
            given_by_command_line(options, noted, option->name, argc, argv)) {
      leave(*why);
      continue;
    }
    taken.push_back(option->name);
    taken.push_back(*option->value);
    said.push_back("psdrv: --replay: took " + text + " (" + where + ")");
  }
  // Every note either adds a line or returns an error, so an empty list means there were no notes.
  if (said.empty()) said.push_back("psdrv: --replay: " + script_name + " notes no options at its top");

  // The noted options stand before the command line's own.
  for (int i = 1; i < argc; ++i) taken.push_back(argv[i]);
  // The pointers are collected only once taken is complete, because a growing vector may move its
  // strings and leave earlier c_str() results dangling.
  std::vector<const char*> args;
  for (const std::string& arg : taken) args.push_back(arg.c_str());
  const ParsedOptions combined = parse_options(static_cast<int>(args.size()), args.data());
  if (combined.error) return "the options noted in " + script_name + ": " + *combined.error;
  options = combined.options;
  for (const std::string& line : said) err << line << '\n';
  return std::nullopt;
}

}  // namespace psdrv::host
