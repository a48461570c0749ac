// The command line of psdrv.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter_defaults.h"
#include "page_choice.h"
#include "open_fields.h"
#include "platform/linux/linux_parallel.h"
#include "platform/linux/linux_serial.h"

namespace psdrv::host {

struct DriveMapping {
  char letter = 'C';  // upper case
  std::string directory;
};

struct PortDevice {
  unsigned number = 1;   // COMn or LPTn, from 1
  std::string device;    // a host device, or the command when `command` is set
  bool command = false;  // "|COMMAND": the port's bytes are piped into a command
};

// The interpreter behind port type 3, the resident interpreter.
enum class InterpreterChoice { kGhostscript, kNone };

// True when this psdrv was built with Ghostscript's library.
#ifdef PSDRV_HAVE_GHOSTSCRIPT
inline constexpr bool kGhostscriptBuilt = true;
#else
inline constexpr bool kGhostscriptBuilt = false;
#endif

// The version of psdrv and of the driver it holds.
inline constexpr char kPsdrvVersion[] = PSDRV_VERSION;

// The most copies --copies gives: the driver keeps them in one signed word.
inline constexpr int kMaxCopies = 32767;

struct Options {
  std::string script = "-";  // "-": standard input
  bool replies = false;
  bool help = false;
  bool version = false;
  bool list_calls = false;
  bool list_fonts = false;
  bool replay = false;  // --replay: take the options a recording notes at its top
  std::optional<std::string> preview;     // --preview FILE.png or FILE.pdf
  std::optional<std::string> map;         // --map FILE: the document map, "-" standard output
  std::optional<std::string> driver_dir;  // empty: the default of the build or install
  std::uint8_t port_index = 3;            // the header's port index byte
  std::optional<std::int16_t> alert_answer;
  std::vector<DriveMapping> drives;          // besides C, the driver directory
  std::vector<PortDevice> serial_devices;    // --com
  std::vector<PortDevice> parallel_devices;  // --lpt
  InterpreterChoice interpreter =
      kGhostscriptBuilt ? InterpreterChoice::kGhostscript : InterpreterChoice::kNone;
  std::string interpreter_device = kDefaultInterpreterDevice;  // a Ghostscript device
  std::string interpreter_output = kDefaultInterpreterOutput;  // its output file
  // --output FILE, "-" the standard output: every document of the run goes
  // there, whatever file or port its open call names.
  std::optional<std::string> output;
  std::optional<PageChoice> page;  // --page: the page of every open
  bool landscape = false;          // --landscape: every document turned
  std::optional<std::int16_t> copies;  // --copies: the copies of every document
  int interpreter_timeout = kDefaultInterpreterTimeout;         // seconds of a job; 0: none
};

// The highest COMn and LPTn: the ports of the serial and parallel backends,
// which are also those that DOS device names reach.
inline constexpr unsigned kMaxComPort = LinuxSerial::kPorts;
inline constexpr unsigned kMaxLptPort = LinuxParallel::kPorts;
static_assert(kMaxComPort == script::kComPorts && kMaxLptPort == script::kLptPorts,
              "the script's port= names the ports that the host backs");

struct ParsedOptions {
  Options options;
  std::optional<std::string> error;  // a usage error, without the program name
};

ParsedOptions parse_options(int argc, const char* const* argv);

// The text of --help; default_driver_dir is shown as the default.
std::string usage_text(const std::string& default_driver_dir);

}  // namespace psdrv::host
