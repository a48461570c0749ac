// The C interface (include/psdrv/psdrv.h). One driver per process: the
// loaded driver is one record of the Linux services (host/linux_services.h,
// the set-up psdrv uses too), the host's alerts and the recorder. Every
// function runs inside a guard that refuses overlapping calls and catches
// every exception, so nothing is thrown across the C boundary; failures are
// a line on standard error and -1.
#include <psdrv/psdrv.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "api_bridge.h"
#include "call_recorder.h"
#include "document_map.h"
#include "error_origin.h"
#include "core/call_arrays.h"
#include "core/driver_header.h"
#include "core/limits.h"
#include "handle_rule.h"
#include "host_alerts.h"
#include "interpreter_defaults.h"
#include "linux_services.h"
#include "quoted.h"
#include "platform/linux/linux_parallel.h"
#include "platform/linux/linux_serial.h"
#include "sigpipe_hold.h"

namespace psdrv::api {
namespace {

static_assert(PSDRV_CONTROL_WORDS == kControlWords);
static_assert(PSDRV_INT_IN_MAX == kMaxIntIn);
static_assert(PSDRV_PTS_IN_MAX == kMaxPtsIn);
static_assert(PSDRV_INT_OUT_WORDS == kIntOutWords);
static_assert(PSDRV_PTS_OUT_POINTS == kPtsOutPoints);

constexpr char kRecordVariable[] = "PSDRV_RECORD";
constexpr int kMaxPortIndex = 6;
constexpr char kDriverDrive = 'C';

struct LoadedDriver {
  // Declared so that the services, which hold the alerts, go first, and the
  // recorder, which the alerts hold, last.
  std::unique_ptr<CallRecorder> recorder;
  HostAlerts alerts;
  host::LinuxServices services;
  // The process that loaded the driver: the only one whose documents these are.
  pid_t owner = getpid();
  // For the calls made by their script lines (call_by_line.cpp) and the
  // interpreter's text (interpreter_settings.cpp).
  script::HandleRule handles;
  std::string interpreter_text;

  DriverParts parts() { return {services, alerts, recorder, handles, interpreter_text}; }
};

std::unique_ptr<LoadedDriver> loaded;
// The driver of the process this one was forked from. Its buffers, files and
// interpreter job are the parent's: a child that delivered them (at its exit,
// say, after a failed exec) would write the parent's bytes a second time. It
// is kept, never used, so that nothing of it is closed or flushed here.
LoadedDriver* inherited = nullptr;
std::atomic<bool> busy{false};
// Calls without a driver are reported once between a load and an unload.
bool reported_unloaded_call = false;

void message(const char* function, std::string_view text) {
  // The text may hold what the host passed in (a path): shown escaped.
  const std::string shown = host::escaped(text);
  std::fprintf(stderr, "psdrv: %s: %s\n", function, shown.c_str());
  remember_message(function, shown);
}

// Puts aside a driver that another process loaded, saying so once; true when
// there was one.
bool set_aside_inherited(const char* function) {
  if (loaded == nullptr || loaded->owner == getpid()) return false;
  inherited = loaded.release();
  reported_unloaded_call = true;
  message(function, "the driver was loaded by the process this one was forked from; its "
                    "documents are that process's, and this one makes no call until it loads "
                    "a driver of its own (psdrv_load)");
  return true;
}

int fail(const char* function, std::string_view text) {
  message(function, text);
  return -1;
}

// Marks a function of the interface as running; a second one that starts
// before it ends is refused.
class Entry {
 public:
  explicit Entry(const char* function) : function_(function), owner_(!busy.exchange(true)) {
    if (!owner_) message(function_, "refused: another psdrv call is still running");
  }
  ~Entry() {
    if (owner_) busy.store(false);
  }
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;

  explicit operator bool() const { return owner_; }
  const char* function() const { return function_; }

 private:
  // Held for the whole call, even a refused one: it is cheap, and the order
  // of the members makes it the last thing given back.
  SigpipeHold sigpipe_;
  const char* function_;
  bool owner_;
};

// Runs body, which returns 0 or -1, and turns an exception into -1.
template <typename Body>
int guarded(const Entry& entry, Body body) noexcept {
  if (!entry) return -1;
  try {
    return body();
  } catch (const std::exception& error) {
    return fail(entry.function(), error.what());
  } catch (...) {
    return fail(entry.function(), "unexpected failure");
  }
}

LoadedDriver* loaded_driver(const char* function) {
  if (set_aside_inherited(function)) return nullptr;
  if (loaded == nullptr) message(function, "no driver is loaded (call psdrv_load first)");
  return loaded.get();
}

void note_option(LoadedDriver& driver, const std::string& option) {
  if (driver.recorder != nullptr) driver.recorder->note_option(option);
}

// The installed driver files beside the library, found from where the
// library itself was loaded; else the source tree's for a library that runs
// from its build tree.
const char kLocationMark = 0;
std::filesystem::path library_dir() {
  Dl_info info{};
  if (dladdr(&kLocationMark, &info) == 0 || info.dli_fname == nullptr) return {};
  std::error_code error;
  const std::filesystem::path library = std::filesystem::absolute(info.dli_fname, error);
  return error ? std::filesystem::path() : library.parent_path();
}

std::string library_driver_dir() {
  const std::optional<std::string> installed = host::installed_driver_dir(
      library_dir(), PSDRV_RELATIVE_DRIVER_DIR, PSDRV_INSTALL_DRIVER_DIR);
  return installed ? *installed : PSDRV_BUILD_DRIVER_DIR;
}

// The resident interpreter's worker program, found the same way.
std::string library_worker() {
  return host::installed_worker(library_dir(), PSDRV_RELATIVE_INTERPRETER_WORKER,
                                PSDRV_BUILD_INTERPRETER_WORKER);
}

void start_recording(LoadedDriver& driver, const std::string& driver_dir) {
  const char* path = std::getenv(kRecordVariable);
  if (path == nullptr || path[0] == '\0') return;
  std::string error;
  host::LinuxServices& services = driver.services;
  driver.recorder = CallRecorder::open(
      path, [&services](int fd) { return services.admit_output(fd); }, error);
  if (driver.recorder == nullptr) {
    message("psdrv_load", std::string("cannot record the calls to '") + path + "': " + error +
                              "; the calls are not recorded");
    return;
  }
  driver.alerts.set_recorder(driver.recorder.get());
  driver.recorder->begin_session(driver_dir);
}

void unload_driver() {
  if (loaded == nullptr || loaded->owner != getpid()) {
    if (loaded != nullptr) inherited = loaded.release();
    return;
  }
  // The document still open may raise an alert while it is delivered, so
  // the alerts and the recorder must still be there.
  loaded->services.unload();
  if (loaded->recorder != nullptr) loaded->recorder->end_session();
  loaded.reset();
  reported_unloaded_call = false;
}

// A host that exits without psdrv_unload still has its document delivered,
// unless it exits from inside a call (its alert handler), where the driver
// cannot be entered again. Defined after the loaded driver, so destroyed
// before it.
struct UnloadAtExit {
  UnloadAtExit() = default;
  UnloadAtExit(const UnloadAtExit&) = delete;
  UnloadAtExit& operator=(const UnloadAtExit&) = delete;
  ~UnloadAtExit() {
    if (busy.exchange(true)) return;
    const SigpipeHold sigpipe;
    try {
      unload_driver();
    } catch (...) {
      // Nothing more can be done for the document while the process ends.
    }
  }
} unload_at_exit;

// What a call that is not made leaves in the host's control array.
void refuse_call(std::int16_t* control) {
  if (control == nullptr) return;
  control[kCtlPtsOutCount] = 0;
  control[kCtlIntOutCount] = 0;
  if (control[kCtlOpcode] == kOpcodeOpenWorkstation) control[kCtlHandle] = 0;
}

int set_port_device(const char* function, bool serial, int n, const char* device) {
  LoadedDriver* driver = loaded_driver(function);
  if (driver == nullptr) return -1;
  const char* const port = serial ? "COM" : "LPT";
  const unsigned ports = serial ? LinuxSerial::kPorts : LinuxParallel::kPorts;
  if (n < 1 || static_cast<unsigned>(n) > ports) {
    return fail(function, std::string(port) + std::to_string(n) + " is not a port (1 to " +
                              std::to_string(ports) + ")");
  }
  if (device == nullptr) return fail(function, "the device is NULL");
  // psdrv's '|COMMAND' form is its command line's alone: a library's strings
  // may come from anywhere, and none of them may start a program.
  if (device[0] == '|') {
    return fail(function,
                "a device cannot be a command ('|...') here; name a file, FIFO or device");
  }
  const auto number = static_cast<unsigned>(n);
  const std::optional<std::string> error =
      serial ? driver->services.set_serial_device(number, device)
             : driver->services.set_parallel_device(number, device);
  if (error) return fail(function, *error);
  // As for psdrv: the printer a regular file stands for starts empty.
  if (const std::optional<std::string> emptied = host::empty_port_file(device)) {
    return fail(function, *emptied);
  }
  note_option(*driver, std::string(serial ? "--com " : "--lpt ") + std::to_string(n) + "=" +
                           shell_quoted(device));
  return 0;
}

}  // namespace

// The entry of the interface's other files (api_bridge.h).
int run_entered(const char* function, DriverBody body) noexcept {
  const Entry entry(function);
  return guarded(entry, [&] {
    // A forked child's calls by line are refused as its array calls are.
    set_aside_inherited(function);
    if (loaded == nullptr) return body(nullptr);
    DriverParts parts = loaded->parts();
    return body(&parts);
  });
}

int no_driver(const char* function) {
  loaded_driver(function);
  return -1;
}

int failed(const char* function, std::string_view text) { return fail(function, text); }

std::int16_t make_call(DriverParts& driver, const char* function, const ParamBlock& block) {
  std::int16_t* const control = block.control;
  CallRecorder* const recorder = driver.recorder.get();
  if (recorder != nullptr) {
    try {
      recorder->record_call(control, block.int_in, block.pts_in);
    } catch (...) {
      message(function, "the call cannot be recorded; recording stops");
      driver.alerts.set_recorder(nullptr);
      driver.recorder.reset();
    }
  }
  const std::int16_t result = driver.services.call(block);
  if (driver.recorder != nullptr) driver.recorder->call_returned(control);
  driver.handles.returned(control[kCtlOpcode], control[kCtlHandle]);
  return result;
}

void note_option(DriverParts& driver, const std::string& option) {
  if (driver.recorder != nullptr) driver.recorder->note_option(option);
}

}  // namespace psdrv::api

using namespace psdrv;
using namespace psdrv::api;

extern "C" {

int psdrv_load(const char* driver_dir) noexcept {
  const Entry entry("psdrv_load");
  return guarded(entry, [&] {
    unload_driver();
    const std::string requested = driver_dir != nullptr ? driver_dir : library_driver_dir();
    const std::optional<std::string> directory = host::absolute_directory(requested);
    if (!directory) {
      return fail(entry.function(), "the driver directory '" + requested + "' is not a directory");
    }
    auto driver = std::make_unique<LoadedDriver>();
    if (std::optional<std::string> error = driver->services.map_driver_dir(*directory)) {
      return fail(entry.function(), *error);
    }
    start_recording(*driver, *directory);
    // The same resident interpreter as psdrv by default.
    driver->services.use_ghostscript(library_worker(), host::kDefaultInterpreterDevice,
                                     host::kDefaultInterpreterOutput,
                                     host::kDefaultInterpreterTimeout);
    driver->services.load(kDefaultPortIndex, driver->alerts);
    loaded = std::move(driver);
    reported_unloaded_call = false;
    return 0;
  });
}

int16_t psdrv_call(int16_t* control, int16_t* int_in, int16_t* pts_in, int16_t* int_out,
                   int16_t* pts_out) noexcept {
  const Entry entry("psdrv_call");
  if (entry) set_aside_inherited(entry.function());
  if (!entry || loaded == nullptr || control == nullptr) {
    if (entry && !reported_unloaded_call) {
      message(entry.function(), loaded == nullptr ? "no driver is loaded; no call is made"
                                                  : "control is NULL; no call is made");
      reported_unloaded_call = true;
    }
    refuse_call(control);
    return 0;
  }
  DriverParts driver = loaded->parts();
  return make_call(driver, entry.function(), ParamBlock{control, int_in, pts_in, int_out, pts_out});
}

void psdrv_unload(void) noexcept {
  const Entry entry("psdrv_unload");
  guarded(entry, [] {
    unload_driver();
    return 0;
  });
}

int psdrv_set_alert_handler(psdrv_alert_fn handler, void* context) noexcept {
  const Entry entry("psdrv_set_alert_handler");
  return guarded(entry, [&] {
    LoadedDriver* driver = loaded_driver(entry.function());
    if (driver == nullptr) return -1;
    driver->alerts.set_handler(handler, context);
    return 0;
  });
}

int psdrv_map_drive(char letter, const char* directory) noexcept {
  const Entry entry("psdrv_map_drive");
  return guarded(entry, [&] {
    LoadedDriver* driver = loaded_driver(entry.function());
    if (driver == nullptr) return -1;
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') {
      return fail(entry.function(), "a drive letter is A to Z");
    }
    if (letter == kDriverDrive) {
      return fail(entry.function(), "drive C is the driver directory; psdrv_load names it");
    }
    if (directory == nullptr) return fail(entry.function(), "the directory is NULL");
    if (std::optional<std::string> error = driver->services.map_drive(letter, directory)) {
      return fail(entry.function(), *error);
    }
    note_option(*driver, std::string("--drive ") + letter + "=" +
                             shell_quoted(host::absolute_directory(directory).value_or(directory)));
    return 0;
  });
}

int psdrv_set_serial_device(int n, const char* device) noexcept {
  const Entry entry("psdrv_set_serial_device");
  return guarded(entry, [&] { return set_port_device(entry.function(), true, n, device); });
}

int psdrv_set_parallel_device(int n, const char* device) noexcept {
  const Entry entry("psdrv_set_parallel_device");
  return guarded(entry, [&] { return set_port_device(entry.function(), false, n, device); });
}

int psdrv_set_port_index(int index) noexcept {
  const Entry entry("psdrv_set_port_index");
  return guarded(entry, [&] {
    LoadedDriver* driver = loaded_driver(entry.function());
    if (driver == nullptr) return -1;
    if (index < 0 || index > kMaxPortIndex) {
      return fail(entry.function(), "the port index is 0 to 6, not " + std::to_string(index));
    }
    driver->services.set_port_index(static_cast<std::uint8_t>(index));
    note_option(*driver, "--port-index " + std::to_string(index));
    return 0;
  });
}

int psdrv_set_interpreter_timeout(int seconds) noexcept {
  const Entry entry("psdrv_set_interpreter_timeout");
  return guarded(entry, [&] {
    LoadedDriver* driver = loaded_driver(entry.function());
    if (driver == nullptr) return -1;
    if (seconds < 0 || seconds > host::kMaxInterpreterTimeout) {
      return fail(entry.function(), "the time limit is 0 (none) to " +
                                        std::to_string(host::kMaxInterpreterTimeout) +
                                        " seconds, not " + std::to_string(seconds));
    }
    if (!driver->services.set_interpreter_timeout(seconds)) {
      return fail(entry.function(), "this library has no interpreter (built without Ghostscript)");
    }
    note_option(*driver, "--interpreter-timeout " + std::to_string(seconds));
    return 0;
  });
}

int psdrv_output_failed(void) noexcept {
  const Entry entry("psdrv_output_failed");
  return guarded(entry, [&] {
    LoadedDriver* driver = loaded_driver(entry.function());
    if (driver == nullptr) return -1;
    return driver->services.output_off() ? 1 : 0;
  });
}

int psdrv_last_error_origin(psdrv_error_origin* origin) noexcept {
  const Entry entry("psdrv_last_error_origin");
  return guarded(entry, [&] {
    LoadedDriver* driver = loaded_driver(entry.function());
    if (driver == nullptr) return -1;
    if (origin == nullptr) return fail(entry.function(), "origin is NULL");
    const std::optional<host::ByteOrigin>& last = driver->services.document_map().last_error();
    if (!last) return 0;
    fill_error_origin(*last, *origin);
    return 1;
  });
}

}  // extern "C"
