// The resident interpreter of port type 3 as a host chooses it, with the
// checks of psdrv's options and one more: no output file may start a
// program. Its messages reach the host as psdrv shows them, line by line
// without control characters (report_lines.h).
#include <psdrv/psdrv.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "api_bridge.h"
#include "interpreter_defaults.h"
#include "interpreter_output.h"
#include "linux_services.h"
#include "quoted_text.h"
#include "recording_notes.h"
#include "report_lines.h"

namespace psdrv::api {
namespace {

constexpr char kSetInterpreter[] = "psdrv_set_interpreter";
constexpr char kTakeText[] = "psdrv_take_interpreter_text";

// Moves what the interpreter wrote into the text that waits for the host.
void gather_text(DriverParts& driver) {
  const std::string raw = driver.services.take_interpreter_text();
  if (raw.empty()) return;
  std::ostringstream lines;
  host::print_report_lines(lines, "", raw);
  driver.interpreter_text += lines.str();
}

int change(DriverParts& driver, bool ghostscript, const std::string& device,
           const std::string& output_file) {
  // The text of an interpreter that goes still waits for the host.
  gather_text(driver);
  if (const std::optional<std::string> error =
          driver.services.change_interpreter(ghostscript, device, output_file)) {
    return failed(kSetInterpreter, *error);
  }
  return 0;
}

int set_interpreter(DriverParts& driver, const char* name, const char* device,
                    const char* output_file) {
  if (name == nullptr) return failed(kSetInterpreter, "the name is NULL (ghostscript or none)");
  const std::string_view chosen = name;
  if (chosen == "none") {
    if (device != nullptr || output_file != nullptr) {
      return failed(kSetInterpreter, "none takes no device and no output file (give NULL)");
    }
    if (change(driver, false, {}, {}) != 0) return -1;
    note_option(driver, "--interpreter none");
    return 0;
  }
  if (chosen != "ghostscript") {
    return failed(kSetInterpreter,
                  "the interpreter is ghostscript or none, not " + script::quoted(chosen));
  }
  const std::string chosen_device = device != nullptr ? device : host::kDefaultInterpreterDevice;
  if (chosen_device.empty()) {
    return failed(kSetInterpreter, "the device is empty (NULL gives pdfwrite)");
  }
  const std::string output = output_file != nullptr ? output_file : host::kDefaultInterpreterOutput;
  std::optional<std::string> why = host::interpreter_output_refusal(output);
  if (!why) why = host::interpreter_output_command(output);
  if (why) {
    return failed(kSetInterpreter,
                  "the output file " + script::quoted(output) + " cannot be used: " + *why);
  }
  if (change(driver, true, chosen_device, output) != 0) return -1;
  note_option(driver, "--interpreter ghostscript");
  note_option(driver, "--interpreter-device " + script::shell_quoted(chosen_device));
  note_option(driver, "--interpreter-output " + script::shell_quoted(output));
  return 0;
}

// Whole lines while they fit; a line longer than the room in parts.
int take_text(DriverParts& driver, char* buffer, std::size_t size) {
  gather_text(driver);
  std::string& text = driver.interpreter_text;
  if (buffer == nullptr || size < 2 || text.empty()) {
    if (buffer != nullptr && size != 0) buffer[0] = '\0';
    return 0;
  }
  const std::size_t room = std::min<std::size_t>(size - 1, INT_MAX);
  std::size_t n = text.size();
  if (n > room) {
    const std::size_t last_end = text.rfind('\n', room - 1);
    n = last_end != std::string::npos ? last_end + 1 : room;
  }
  std::copy_n(text.begin(), n, buffer);
  buffer[n] = '\0';
  text.erase(0, n);
  return static_cast<int>(n);
}

}  // namespace
}  // namespace psdrv::api

using namespace psdrv::api;

extern "C" {

int psdrv_set_interpreter(const char* name, const char* device, const char* output_file) noexcept {
  return run_entered(kSetInterpreter, [&](DriverParts* driver) {
    return driver != nullptr ? set_interpreter(*driver, name, device, output_file)
                             : no_driver(kSetInterpreter);
  });
}

int psdrv_take_interpreter_text(char* buffer, size_t size) noexcept {
  return run_entered(kTakeText, [&](DriverParts* driver) {
    return driver != nullptr ? take_text(*driver, buffer, size) : no_driver(kTakeText);
  });
}

}  // extern "C"
