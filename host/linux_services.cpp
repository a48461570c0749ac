#include "linux_services.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <system_error>
#include <utility>

#include "core/driver_entry.h"
#include "core/driver_header.h"
#include "core/driver_state.h"
#include "document/include_file.h"
#include "document/include_state.h"
#include "document/page_framing.h"
#include "document_map.h"
#include "document_tap.h"
#include "output/alerts.h"
#include "output/out_byte.h"
#include "platform/linux/failure_notes.h"
#include "platform/linux/file_guard.h"
#include "platform/linux/linux_clock.h"
#include "platform/linux/linux_dos_files.h"
#include "platform/linux/linux_memory.h"
#include "platform/linux/linux_parallel.h"
#include "platform/linux/linux_serial.h"
#include "platform/platform.h"
#include "preview.h"
#include "quoted.h"
#ifdef PSDRV_HAVE_GHOSTSCRIPT
#include "platform/linux/ghostscript_interpreter.h"
#endif

namespace psdrv::host {
namespace {

namespace fs = std::filesystem;

constexpr char kDriverDrive = 'C';
// Byte 0 the drive number (2 = C), then the directory: empty, the root.
constexpr DriverDirectoryBlock kDriverDirectoryBlock[] = {2, 0};

// The file that marks an install's driver directory.
constexpr char kMarkerFile[] = "PRTRERR.STR";

// The files the driver reads from its directory, as it names them. The
// output may never be one of them.
constexpr const char* kDriverFiles[] = {"C:\\PS1.PRE", "C:\\PS2.PRE", "C:\\PRTRERR.STR",
                                        "C:\\POSTSCPT.CNF"};
// Without these the driver writes documents that print only a notice.
constexpr const char* kPreambleFiles[] = {"C:\\PS1.PRE", "C:\\PS2.PRE"};

// The name of a driver file without its drive, for messages.
std::string base_name(const char* dos_name) { return std::string(dos_name + 3); }

// The alert service the driver sees: the services' notes that explain an
// alert are printed before it is shown, and the system's reason for the
// failure it reports (the path and why) after it.
class NotesAround final : public AlertService {
 public:
  void set(AlertService* alerts, std::function<void()> print_notes,
           std::function<void()> print_reason) {
    alerts_ = alerts;
    print_notes_ = std::move(print_notes);
    print_reason_ = std::move(print_reason);
  }
  void show(AlertBlock& block) override {
    print(print_notes_);
    if (alerts_ != nullptr) alerts_->show(block);
    print(print_reason_);
  }

 private:
  // A note that cannot be printed is lost; the alert is still shown.
  static void print(const std::function<void()>& notes) {
    try {
      if (notes) notes();
    } catch (...) {
    }
  }

  AlertService* alerts_ = nullptr;
  std::function<void()> print_notes_;
  std::function<void()> print_reason_;
};

// What the devices took goes to the run's map of its documents, and to the
// preview's tap when there is one; a block that the interpreter failed on
// is placed in the map by where the interpreter says it stopped.
class OutputFan final : public OutputSink {
 public:
  explicit OutputFan(DocumentMap& map) : map_(map) {}
  void set_tap(DocumentTap* tap) { tap_ = tap; }
#ifdef PSDRV_HAVE_GHOSTSCRIPT
  void set_interpreter(GhostscriptInterpreter* interpreter) { interpreter_ = interpreter; }
#endif

  void take(const std::uint8_t* data, std::size_t count) override {
    map_.take(data, count);
    if (tap_ != nullptr) tap_->take(data, count);
  }

  // The interpreter runs behind the blocks it is sent, so the map keeps as
  // many of the last bytes as an error's place can lie back; a run without
  // the interpreter keeps one block's worth.
  void interpreter_sending() override {
#ifdef PSDRV_HAVE_GHOSTSCRIPT
    map_.keep_recent(GhostscriptInterpreter::kErrorReach);
#endif
  }

  void interpreter_failed() override {
#ifdef PSDRV_HAVE_GHOSTSCRIPT
    using Place = GhostscriptInterpreter::ErrorPlace;
    const std::optional<Place> place =
        interpreter_ != nullptr ? interpreter_->take_error_place() : std::nullopt;
    if (!place) return;
    // The backend counts in the job's data, which ends with the last bytes
    // the map took.
    const std::uint64_t to = std::min(place->to, place->handed);
    if (place->kind == Place::Kind::kJobEnd || place->from >= to) {
      map_.error_at_end();
    } else {
      map_.error_before_end(place->handed - place->from, place->handed - to);
    }
#endif
  }

 private:
  DocumentMap& map_;
  DocumentTap* tap_ = nullptr;
#ifdef PSDRV_HAVE_GHOSTSCRIPT
  GhostscriptInterpreter* interpreter_ = nullptr;
#endif
};

// The bytes the driver still holds in its buffer: they leave after the call
// that wrote them, and a call's bytes end where they end.
std::uint64_t bytes_held() {
  if (state.output_suppressed != 0 || state.out_buffer == nullptr) return 0;
  return state.out_count;
}

}  // namespace

struct LinuxServices::Backends {
  FileGuard guard;
  LinuxDosFiles files;
  LinuxMemory memory;
  LinuxClock clock;
  LinuxSerial serial;
  LinuxParallel parallel;
#ifdef PSDRV_HAVE_GHOSTSCRIPT
  std::unique_ptr<GhostscriptInterpreter> ghostscript;
#endif
  // What use_ghostscript() was given, for an interpreter changed later.
  std::string interpreter_worker;
  int interpreter_timeout = 0;
  DocumentMap map;
  OutputFan fan{map};
  std::unique_ptr<TappedServices> tapped;
  FailureNotes failures;
  NotesAround alerts;
  int output_fd = -1;  // --output's file, which CON writes to

  Backends() {
    files.set_guard(&guard);
    serial.set_guard(&guard);
    parallel.set_guard(&guard);
    files.set_failure_notes(&failures);
    serial.set_failure_notes(&failures);
    parallel.set_failure_notes(&failures);
  }
  ~Backends() {
    if (output_fd >= 0) ::close(output_fd);
  }
  Backends(const Backends&) = delete;
  Backends& operator=(const Backends&) = delete;

  void set_interrupts(InterruptService* interrupts) {
    serial.ports().set_interrupts(interrupts);
    parallel.ports().set_interrupts(interrupts);
  }

  std::optional<std::string> set_port(const char* kind, unsigned number, const std::string& device,
                                      bool serial_port) {
    const std::string name = kind + std::to_string(number) + ": " + host::quoted(device);
    if (guard.is_protected(device.c_str())) return name + " is one of the driver's own files";
    const bool set =
        number != 0 && (serial_port ? files.set_serial_device(number - 1, device.c_str()) &&
                                          serial.set_device(number - 1, device.c_str())
                                    : files.set_printer_device(number - 1, device.c_str()) &&
                                          parallel.set_device(number - 1, device.c_str()));
    if (!set) return name + " cannot be used";
    return std::nullopt;
  }

  std::optional<std::string> set_port_command(const char* kind, unsigned number,
                                              const std::string& command, bool serial_port) {
    const unsigned index = number - 1;
    const bool set = number != 0 && (serial_port ? serial.set_command(index, command.c_str())
                                                 : parallel.set_command(index, command.c_str()));
    if (!set)
      return kind + std::to_string(number) + ": " + host::quoted(command) + " cannot be used";
    if (serial_port) {
      files.withhold_serial_device(index);
    } else {
      files.withhold_printer_device(index);
    }
    return std::nullopt;
  }
};

std::optional<std::string> absolute_directory(const std::string& path) {
  std::error_code error;
  if (!fs::is_directory(path, error)) return std::nullopt;
  std::string absolute = fs::absolute(path, error).string();
  if (error) return std::nullopt;
  return absolute;
}

fs::path executable_dir() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : exe.parent_path();
}

std::optional<std::string> installed_driver_dir(const fs::path& anchor, std::string_view relative,
                                                const fs::path& configured) {
  if (anchor.empty()) return std::nullopt;
  const fs::path installed = anchor / relative;
  std::error_code error;
  if (!fs::is_regular_file(installed / kMarkerFile, error)) return std::nullopt;
  // The configured install directory when that is where we run from; the
  // one beside the program or library when the install tree has been moved.
  if (fs::equivalent(installed, configured, error)) return configured.string();
  return fs::weakly_canonical(installed, error).string();
}

std::string installed_worker(const fs::path& anchor, std::string_view relative,
                             const std::string& built) {
  if (anchor.empty()) return built;
  const fs::path installed = anchor / relative;
  std::error_code error;
  if (!fs::is_regular_file(installed, error) || access(installed.c_str(), X_OK) != 0) return built;
  return fs::weakly_canonical(installed, error).string();
}

std::optional<std::string> empty_port_file(const std::string& device) {
  std::error_code error;
  if (!fs::is_regular_file(device, error)) return std::nullopt;
  fs::resize_file(device, 0, error);
  if (error) return "the port device " + host::quoted(device) + " cannot be emptied";
  return std::nullopt;
}

LinuxServices::LinuxServices() : backends_(std::make_unique<Backends>()) {}

LinuxServices::~LinuxServices() { unload(); }

std::optional<std::string> LinuxServices::map_driver_dir(const std::string& directory) {
  LinuxDosFiles& files = backends_->files;
  if (!files.map_drive(kDriverDrive, directory.c_str())) {
    return "the driver directory " + host::quoted(directory) + " cannot be mapped (path too long)";
  }
  // The driver reads its files through drive C, so they are found as it
  // finds them: without regard to case.
  char host[LinuxDosFiles::kMaxHostPath];
  for (const char* name : kDriverFiles) {
    if (files.host_path(name, host, sizeof host)) backends_->guard.protect(host);
  }
  for (const char* name : kPreambleFiles) {
    const std::uint16_t handle = files.open(name, kOpenRead);
    if (handle == 0) {
      return "the driver directory " + host::quoted(directory) + " has no readable " +
             base_name(name) + " (the preamble)";
    }
    files.close(handle);
  }
  return std::nullopt;
}

std::optional<std::string> LinuxServices::map_drive(char letter, const std::string& directory) {
  const std::optional<std::string> absolute = absolute_directory(directory);
  if (!absolute) {
    return std::string("drive ") + letter + ": " + host::quoted(directory) + " is not a directory";
  }
  if (!backends_->files.map_drive(letter, absolute->c_str())) {
    return std::string("drive ") + letter + ": " + host::quoted(directory) +
           " cannot be mapped (path too long)";
  }
  return std::nullopt;
}

std::optional<std::string> LinuxServices::set_serial_device(unsigned number,
                                                            const std::string& device) {
  return backends_->set_port("COM", number, device, true);
}

std::optional<std::string> LinuxServices::set_parallel_device(unsigned number,
                                                              const std::string& device) {
  return backends_->set_port("LPT", number, device, false);
}

std::optional<std::string> LinuxServices::set_serial_command(unsigned number,
                                                             const std::string& command) {
  return backends_->set_port_command("COM", number, command, true);
}

std::optional<std::string> LinuxServices::set_parallel_command(unsigned number,
                                                               const std::string& command) {
  return backends_->set_port_command("LPT", number, command, false);
}

std::optional<std::string> LinuxServices::set_output_file(const std::string& path) {
  const std::string name = "--output " + host::quoted(path);
  if (backends_->guard.is_protected(path.c_str())) return name + " is one of the driver's own files";
  // Without waiting, so that a FIFO without reader fails instead of hanging.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    return name + " cannot be opened: " +
           (errno == ENXIO ? std::string("a FIFO without reader") : std::strerror(errno));
  }
  struct stat st {};
  const int flags = fcntl(fd, F_GETFL);
  // Replaced, not appended to: the file holds this run's documents only.
  if (fstat(fd, &st) != 0 || (S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) || flags < 0 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const std::string reason = std::strerror(errno);
    ::close(fd);
    return name + " cannot be emptied: " + reason;
  }
  if (backends_->output_fd >= 0) ::close(backends_->output_fd);
  backends_->output_fd = fd;
  backends_->files.set_console_output(fd);
  return std::nullopt;
}

std::optional<std::string> LinuxServices::admit_output(int fd) {
  if (backends_->guard.admit_writer(fd)) return std::nullopt;
  return "it is one of the driver's own files";
}

void LinuxServices::use_ghostscript([[maybe_unused]] const std::string& worker,
                                    [[maybe_unused]] const std::string& device,
                                    [[maybe_unused]] const std::string& output_file,
                                    [[maybe_unused]] int timeout_seconds) {
  backends_->interpreter_worker = worker;
  backends_->interpreter_timeout = timeout_seconds;
#ifdef PSDRV_HAVE_GHOSTSCRIPT
  backends_->ghostscript = std::make_unique<GhostscriptInterpreter>(worker, device, output_file);
  backends_->ghostscript->set_timeout_seconds(timeout_seconds);
  backends_->ghostscript->set_interrupts(interrupts_);
#endif
}

bool LinuxServices::set_interpreter_timeout([[maybe_unused]] int timeout_seconds) {
  backends_->interpreter_timeout = timeout_seconds;
#ifdef PSDRV_HAVE_GHOSTSCRIPT
  if (backends_->ghostscript) {
    backends_->ghostscript->set_timeout_seconds(timeout_seconds);
    return true;
  }
#endif
  return false;
}

std::optional<std::string> LinuxServices::change_interpreter(
    [[maybe_unused]] bool ghostscript, [[maybe_unused]] const std::string& device,
    [[maybe_unused]] const std::string& output_file) {
#ifdef PSDRV_HAVE_GHOSTSCRIPT
  const bool printing = state.port_type == kPortInterpreter && channel_holds_device();
  if (installed_ && (printing || (backends_->ghostscript && backends_->ghostscript->job_running()))) {
    return std::string("a document is open on the resident interpreter; close its workstation first");
  }
  if (tap_ != nullptr) return std::string("the interpreter cannot change under a document tap");
  if (ghostscript) {
    backends_->ghostscript = std::make_unique<GhostscriptInterpreter>(
        backends_->interpreter_worker, device, output_file);
    backends_->ghostscript->set_timeout_seconds(backends_->interpreter_timeout);
    backends_->ghostscript->set_interrupts(interrupts_);
  } else {
    backends_->ghostscript.reset();
  }
  // The new interpreter's blocks pass the map like the old one's, and its
  // errors are placed: it is tapped as the old one was.
  backends_->fan.set_interpreter(backends_->ghostscript.get());
  if (installed_) {
    backends_->tapped->replace_interpreter(backends_->ghostscript.get());
    Platform services = platform();
    services.interpreter = backends_->tapped->services().interpreter;
    install_platform(services);
  }
  return std::nullopt;
#else
  if (ghostscript) return std::string("built without Ghostscript's library; only none is available");
  return std::nullopt;
#endif
}

std::string LinuxServices::take_interpreter_text() {
#ifdef PSDRV_HAVE_GHOSTSCRIPT
  if (backends_->ghostscript) return backends_->ghostscript->take_text();
#endif
  return {};
}

void LinuxServices::set_interrupts(InterruptService* interrupts) {
  interrupts_ = interrupts;
  backends_->set_interrupts(interrupts);
#ifdef PSDRV_HAVE_GHOSTSCRIPT
  if (backends_->ghostscript) backends_->ghostscript->set_interrupts(interrupts);
#endif
}

void LinuxServices::set_notes(std::ostream* notes) {
  notes_ = notes;
  // Which port's command psdrv goes on waiting for, and that an interrupt
  // ends the wait.
  const auto waiting = [this](const char* kind) {
    return [this, kind](unsigned index, const std::string& command) {
      if (notes_ == nullptr) return;
      *notes_ << "psdrv: " << kind << index + 1 << ": waiting for the command "
              << host::quoted(command)
              << " to end (its input is closed; an interrupt ends it)\n"
              << std::flush;
    };
  };
  backends_->serial.ports().set_on_long_wait(waiting("COM"));
  backends_->parallel.ports().set_on_long_wait(waiting("LPT"));
}

void LinuxServices::load(std::uint8_t port_index, AlertService& alerts) {
  unload();
  fresh_load();
  set_port_index(port_index);
  Platform services;
  services.files = &backends_->files;
  services.memory = &backends_->memory;
  services.clock = &backends_->clock;
  services.serial = &backends_->serial;
  services.parallel = &backends_->parallel;
  backends_->alerts.set(&alerts, [this] { print_notes(); }, [this] { print_failure_reason(); });
  backends_->failures.clear();
  services.alerts = &backends_->alerts;
  services.interrupts = interrupts_;
#ifdef PSDRV_HAVE_GHOSTSCRIPT
  services.interpreter = backends_->ghostscript.get();
  backends_->fan.set_interpreter(backends_->ghostscript.get());
#endif
  // Every byte the devices take passes the map, and the tap when there is one.
  backends_->map.clear();
  backends_->fan.set_tap(tap_);
  backends_->tapped = std::make_unique<TappedServices>(services, backends_->fan);
  services = backends_->tapped->services();
  install_platform(services);
  installed_ = true;
}

void LinuxServices::set_port_index(std::uint8_t port_index) {
  driver_header.port_index = port_index;
}

void LinuxServices::close_channel() {
  if (!installed_) return;
  channel_close();
  backends_->map.document_closed();
  end_port_commands(true);
}

void LinuxServices::unload() {
  if (!installed_) return;
  close_open_channel();
  backends_->map.document_closed();
  end_port_commands(true);
#ifdef PSDRV_HAVE_GHOSTSCRIPT
  // A job the host left open still ends, so its output file is written.
  if (backends_->ghostscript) backends_->ghostscript->end_job();
#endif
  install_platform(Platform{});
  backends_->tapped.reset();
  installed_ = false;
  fresh_load();
}

void LinuxServices::print_notes() {
  std::string appended;
  std::int64_t held = 0;
  if (backends_->files.take_append(appended, held) && notes_ != nullptr) {
    *notes_ << "psdrv: the document is appended to the existing file " << host::escaped(appended)
            << ", behind the " << held << " bytes it held\n"
            << std::flush;
  }
  bool printer = false;
  unsigned index = 0;
  if (!backends_->files.take_withheld_request(printer, index) || notes_ == nullptr) return;
  const std::string port = (printer ? "LPT" : "COM") + std::to_string(index + 1);
  *notes_ << "psdrv: " << port << ": the DOS name " << port
          << " opens nothing while the port's bytes go to a command (no name in a call "
             "starts one); open the "
          << (printer ? "parallel" : "serial") << " port itself instead (port type "
          << (printer ? 2 : 1) << ")\n"
          << std::flush;
}

void LinuxServices::print_failure_reason() {
  const std::string reason = backends_->failures.take_output_failure();
  if (reason.empty() || notes_ == nullptr) return;
  *notes_ << "psdrv: " << host::escaped(reason) << '\n' << std::flush;
}

void LinuxServices::end_port_commands(bool document_end) {
  struct Ended {
    const char* kind;
    std::vector<PortCommandFailure> failures;
  };
  LinuxSerial& serial = backends_->serial;
  LinuxParallel& parallel = backends_->parallel;
  // Asked after every call: most runs print to no command at all.
  if (!serial.ports().has_commands() && !parallel.ports().has_commands()) return;
  // Once the output is off, no command can print its document any more.
  const bool output_off = state.output_suppressed != 0;
  const bool all = document_end || output_off;
  const Ended ended[] = {
      {"COM", all ? serial.end_commands(output_off) : serial.end_lost_commands()},
      {"LPT", all ? parallel.end_commands(output_off) : parallel.end_lost_commands()}};
  bool failed = false;
  for (const Ended& port : ended) {
    for (const PortCommandFailure& failure : port.failures) {
      failed = true;
      if (notes_ == nullptr) continue;
      *notes_ << "psdrv: " << port.kind << failure.port + 1 << ": the command "
              << host::quoted(failure.command) << ' ' << failure.reason << '\n'
              << std::flush;
    }
  }
  // The document did not print: the user hears of it as of any output that
  // failed, unless the output was already switched off.
  if (failed && state.output_suppressed == 0) {
    // After the user's interrupt the note says enough: no alert is asked.
    if (interrupts_ == nullptr || !interrupts_->requested()) alert_error(kAlertWriteFailed);
    raise_output_suppressed();
  }
}

bool LinuxServices::output_off() const { return state.output_suppressed != 0; }

DocumentMap& LinuxServices::document_map() { return backends_->map; }
const DocumentMap& LinuxServices::document_map() const { return backends_->map; }

std::optional<std::string> LinuxServices::host_path(const std::string& dos_name) const {
  char path[LinuxDosFiles::kMaxHostPath];
  if (!backends_->files.host_path(dos_name.c_str(), path, sizeof path)) return std::nullopt;
  return std::string(path);
}

bool LinuxServices::page_drawn_unmarked() const { return psdrv::page_drawn_unmarked(); }

bool LinuxServices::last_include_placed() const { return psdrv::last_include_placed(); }

int LinuxServices::pages_shown() const { return static_cast<std::uint16_t>(state.pages_shown); }

std::vector<FailureNotes::ReadFailure> LinuxServices::take_read_failures() {
  return backends_->failures.take_read_failures();
}

bool LinuxServices::wrote(const std::string& path) const {
  if (backends_->guard.was_written(path.c_str())) return true;
#ifdef PSDRV_HAVE_GHOSTSCRIPT
  const GhostscriptInterpreter* gs = backends_->ghostscript.get();
  if (gs == nullptr || !gs->ran_a_job()) return false;
  const auto same = [&path](const std::string& other) {
    std::error_code error;
    return fs::equivalent(path, other, error) && !error;
  };
  const std::string& output = gs->output_file();
  if (!preview_page_name(output, 1)) return same(output);
  // Ghostscript numbers the pages of a job from 1.
  for (int page = 1;; ++page) {
    const std::string name = *preview_page_name(output, page);
    std::error_code error;
    if (!fs::exists(name, error)) return false;
    if (same(name)) return true;
  }
#else
  return false;
#endif
}

std::int16_t LinuxServices::call(const ParamBlock& block, std::int32_t tag) {
  const bool closing = block.control != nullptr && block.control[kCtlOpcode] == kOpcodeCloseWorkstation;
  // A reason belongs to the alert of its own call.
  backends_->failures.clear();
  CallMark mark;
  mark.tag = tag;
  if (block.control != nullptr) {
    mark.opcode = block.control[kCtlOpcode];
    mark.sub_function = block.control[kCtlSubFunction];
  }
  DocumentMap& map = backends_->map;
  if (installed_) map.call_begins(mark, bytes_held());
  const std::int16_t result = driver_entry(block, 0, kDriverDirectoryBlock);
  // Where in its file an include call's copy began, while the driver still
  // holds it.
  IncludedSource source;
  source.offset = state.inc_start;
  source.section = state.inc_kind == kIncludedBinaryHeader;
  if (installed_) map.call_ends(result, bytes_held(), source);
  print_notes();
  // A command lost during the call is told now, not at the document's end.
  if (installed_) end_port_commands(closing);
  return result;
}

}  // namespace psdrv::host
