// The host's side of the calls. Drive C is the driver directory: every call
// hands over the driver-directory block "drive 2 (C), root directory", so
// the driver builds names like C:\PRTRERR.STR, and the file services map C:
// onto the driver directory on the host. Other letters come from --drive.
#include "host_session.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/call_arrays.h"
#include "core/driver_entry.h"
#include "core/driver_header.h"
#include "core/driver_state.h"
#include "core/limits.h"
#include "interpreter_notes.h"
#include "output/out_byte.h"
#include "platform/linux/file_guard.h"
#include "platform/linux/linux_clock.h"
#include "platform/linux/linux_dos_files.h"
#include "platform/linux/linux_memory.h"
#include "platform/linux/linux_parallel.h"
#include "platform/linux/linux_serial.h"
#include "platform/platform.h"
#include "quoted.h"
#include "reply_printer.h"
#ifdef PSDRV_HAVE_GHOSTSCRIPT
#include "platform/linux/ghostscript_interpreter.h"
#endif

namespace psdrv::host {
namespace {

namespace fs = std::filesystem;

constexpr char kDriverDrive = 'C';
// Byte 0 the drive number (2 = C), then the directory: empty, the root.
constexpr DriverDirectoryBlock kDriverDirectoryBlock[] = {2, 0};

// The files the driver reads from its directory, as it names them. The
// output may never be one of them.
constexpr const char* kDriverFiles[] = {"C:\\PS1.PRE", "C:\\PS2.PRE", "C:\\PRTRERR.STR",
                                        "C:\\POSTSCPT.CNF"};
// Without these the driver writes documents that print only a notice.
constexpr const char* kPreambleFiles[] = {"C:\\PS1.PRE", "C:\\PS2.PRE"};
constexpr int kOpenWorkstation = 1;
constexpr int kCloseWorkstation = 2;

fs::path executable_dir() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : exe.parent_path();
}

bool is_directory(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

bool is_regular_file(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// The name of a driver file without its drive, for messages.
std::string base_name(const char* dos_name) { return std::string(dos_name + 3); }

}  // namespace

struct HostSession::Backends {
  FileGuard guard;
  LinuxDosFiles files;
  LinuxMemory memory;
  LinuxClock clock;
  LinuxSerial serial;
  LinuxParallel parallel;
#ifdef PSDRV_HAVE_GHOSTSCRIPT
  std::unique_ptr<GhostscriptInterpreter> ghostscript;
#endif
  std::optional<InterpreterNotes> notes;

  // The interpreter's text that the driver's alerts and the end of the run
  // show; empty without an interpreter.
  std::string take_interpreter_text() {
#ifdef PSDRV_HAVE_GHOSTSCRIPT
    if (ghostscript) return ghostscript->take_text();
#endif
    return {};
  }
};

std::string default_driver_dir() {
  const fs::path exe_dir = executable_dir();
  if (!exe_dir.empty()) {
    const fs::path installed = exe_dir / ".." / "share" / "psdrv";
    std::error_code error;
    if (fs::is_regular_file(installed / "PRTRERR.STR", error)) {
      // The configured install directory when that is where we run from;
      // the one beside the program when the install tree has been moved.
      const fs::path configured = PSDRV_INSTALL_DRIVER_DIR;
      if (fs::equivalent(installed, configured, error)) return configured.string();
      return fs::weakly_canonical(installed, error).string();
    }
  }
  return PSDRV_BUILD_DRIVER_DIR;
}

HostSession::HostSession(const Options& options, std::string driver_dir, AlertService& alerts,
                         std::ostream* interpreter_report)
    : options_(options),
      driver_dir_(std::move(driver_dir)),
      alerts_(alerts),
      interpreter_report_(interpreter_report),
      backends_(std::make_unique<Backends>()) {}

HostSession::~HostSession() {
  // The services die with the session; the driver must not keep them. A
  // channel still open is closed while they are there.
  if (installed_) fresh_load();
#ifdef PSDRV_HAVE_GHOSTSCRIPT
  // A job the script left open still ends, so its output file is written.
  if (backends_->ghostscript) backends_->ghostscript->end_job();
#endif
  if (backends_->notes) backends_->notes->print();
  if (installed_) install_platform(Platform{});
}

std::optional<std::string> HostSession::start() {
  LinuxDosFiles& files = backends_->files;
  FileGuard& guard = backends_->guard;
  if (!files.map_drive(kDriverDrive, driver_dir_.c_str())) {
    return "the driver directory " + host::quoted(driver_dir_) +
           " cannot be mapped (path too long)";
  }
  for (const DriveMapping& drive : options_.drives) {
    if (!is_directory(drive.directory)) {
      return std::string("drive ") + drive.letter + ": " + host::quoted(drive.directory) +
             " is not a directory";
    }
    std::error_code error;
    const std::string directory = fs::absolute(drive.directory, error).string();
    if (error || !files.map_drive(drive.letter, directory.c_str())) {
      return std::string("drive ") + drive.letter + ": " + host::quoted(drive.directory) +
             " cannot be mapped (path too long)";
    }
  }

  // The driver reads its files through drive C, so they are found as it
  // finds them: without regard to case.
  char host[LinuxDosFiles::kMaxHostPath];
  for (const char* name : kDriverFiles) {
    if (files.host_path(name, host, sizeof host)) guard.protect(host);
  }
  for (const char* name : kPreambleFiles) {
    const std::uint16_t handle = files.open(name, kOpenRead);
    if (handle == 0) {
      return "the driver directory " + host::quoted(driver_dir_) + " has no readable " +
             base_name(name) + " (the preamble); use --driver-dir";
    }
    files.close(handle);
  }

  // COMn and LPTn name the same host device whether the driver reaches it
  // through the BIOS port or through the DOS device name.
  files.set_guard(&guard);
  backends_->serial.set_guard(&guard);
  backends_->parallel.set_guard(&guard);
  const auto map_port = [&](const char* kind, const PortDevice& port, bool serial) {
    const std::string name = kind + std::to_string(port.number) + ": " + host::quoted(port.device);
    if (guard.is_protected(port.device.c_str())) {
      return std::optional<std::string>(name + " is one of the driver's own files");
    }
    const bool mapped =
        serial ? files.set_serial_device(port.number - 1, port.device.c_str()) &&
                     backends_->serial.set_device(port.number - 1, port.device.c_str())
               : files.set_printer_device(port.number - 1, port.device.c_str()) &&
                     backends_->parallel.set_device(port.number - 1, port.device.c_str());
    if (!mapped) return std::optional<std::string>(name + " cannot be used");
    return std::optional<std::string>();
  };
  for (const PortDevice& port : options_.serial_devices) {
    if (std::optional<std::string> error = map_port("COM", port, true)) return error;
  }
  for (const PortDevice& port : options_.parallel_devices) {
    if (std::optional<std::string> error = map_port("LPT", port, false)) return error;
  }
  for (const auto* ports : {&options_.serial_devices, &options_.parallel_devices}) {
    for (const PortDevice& port : *ports) {
      if (!is_regular_file(port.device)) continue;
      std::error_code error;
      fs::resize_file(port.device, 0, error);
      if (error) return "the port device " + host::quoted(port.device) + " cannot be emptied";
    }
  }

  fresh_load();
  driver_header.port_index = options_.port_index;
  Platform services;
  services.files = &files;
  services.memory = &backends_->memory;
  services.clock = &backends_->clock;
  services.serial = &backends_->serial;
  services.parallel = &backends_->parallel;
  services.alerts = &alerts_;
#ifdef PSDRV_HAVE_GHOSTSCRIPT
  if (options_.interpreter == InterpreterChoice::kGhostscript) {
    backends_->ghostscript = std::make_unique<GhostscriptInterpreter>(options_.interpreter_device,
                                                                      options_.interpreter_output);
    services.interpreter = backends_->ghostscript.get();
  }
#endif
  if (interpreter_report_ != nullptr) {
    Backends& backends = *backends_;
    backends.notes.emplace(
        alerts_, [&backends] { return backends.take_interpreter_text(); }, *interpreter_report_);
    services.alerts = &*backends.notes;
  }
  install_platform(services);
  installed_ = true;
  handle_ = 0;
  document_open_ = false;
  return std::nullopt;
}

HostSession::Outcome HostSession::run(const std::vector<ScriptCall>& calls,
                                      std::ostream* replies) {
  Outcome outcome;
  for (const ScriptCall& call : calls) {
    const std::uint16_t int_count = call.int_in_count();
    const std::uint16_t pts_count = call.pts_in_count();

    // The host's arrays, as long as the counts say; unlisted words are 0.
    std::vector<std::int16_t> int_in(int_count, 0);
    std::copy(call.int_in.begin(), call.int_in.end(), int_in.begin());
    std::vector<std::int16_t> pts_in(2 * static_cast<std::size_t>(pts_count), 0);
    std::copy(call.pts_in.begin(), call.pts_in.end(), pts_in.begin());
    std::array<std::int16_t, kIntOutWords> int_out{};
    std::array<std::int16_t, 2 * kPtsOutPoints> pts_out{};

    std::array<std::int16_t, kControlWords> control{};
    control[kCtlOpcode] = call.opcode;
    control[kCtlPtsInCount] = static_cast<std::int16_t>(pts_count);
    control[kCtlIntInCount] = static_cast<std::int16_t>(int_count);
    control[kCtlSubFunction] = call.sub_function;
    control[kCtlHandle] = call.handle ? *call.handle : handle_;

    const ParamBlock block{control.data(), int_in.data(), pts_in.data(), int_out.data(),
                           pts_out.data()};
    const std::int16_t result = driver_entry(block, 0, kDriverDirectoryBlock);
    if (call.opcode == kOpenWorkstation) {
      handle_ = control[kCtlHandle];
      // A good open answers 1; a failed one leaves no document behind.
      document_open_ = result == 1;
    } else if (call.opcode == kCloseWorkstation) {
      document_open_ = false;
    }

    if (replies != nullptr) {
      errno = 0;
      const std::size_t words =
          std::min<std::size_t>(static_cast<std::uint16_t>(control[kCtlIntOutCount]), kIntOutWords);
      const std::size_t points = std::min<std::size_t>(
          static_cast<std::uint16_t>(control[kCtlPtsOutCount]), kPtsOutPoints);
      *replies << format_reply(call.opcode, result, control[kCtlHandle],
                               std::span(int_out.data(), words),
                               std::span(pts_out.data(), 2 * points))
               << '\n'
               << std::flush;
      if (!*replies) {
        outcome.replies_failed_at = call.line;
        outcome.replies_error = errno;
        break;
      }
    }
  }
  if (document_open_) {
    // Every byte the driver wrote reaches its device; the trailer is the
    // driver's to write on a close that never came, so none is made up.
    channel_close();
    document_open_ = false;
    outcome.left_open = true;
  }
  if (backends_->notes) backends_->notes->print();
  outcome.output_off = state.output_suppressed != 0;
  return outcome;
}

}  // namespace psdrv::host
