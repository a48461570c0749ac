// The host's side of the calls: the options name the drives and devices of
// the Linux services (linux_services.h), and the script's calls go through
// them in order.
#include "host_session.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "call_overrides.h"
#include "core/call_arrays.h"
#include "core/limits.h"
#include "linux_services.h"
#include "map_text.h"
#include "progress_line.h"
#include "reply_printer.h"

namespace psdrv::host {
namespace {

namespace fs = std::filesystem;

}  // namespace

std::string default_driver_dir() {
  const std::optional<std::string> installed =
      installed_driver_dir(executable_dir(), PSDRV_RELATIVE_DRIVER_DIR, PSDRV_INSTALL_DRIVER_DIR);
  return installed ? *installed : PSDRV_BUILD_DRIVER_DIR;
}

HostSession::HostSession(const Options& options, std::string driver_dir, AlertService& alerts,
                         std::ostream* interpreter_report)
    : options_(options),
      driver_dir_(std::move(driver_dir)),
      alerts_(alerts),
      interpreter_report_(interpreter_report),
      services_(std::make_unique<LinuxServices>()) {}

HostSession::~HostSession() {
  // A channel still open is closed while the services are there.
  services_->unload();
  if (notes_) notes_->print();
}

std::optional<std::string> HostSession::start() {
  if (std::optional<std::string> error = services_->map_driver_dir(driver_dir_)) {
    return *error + "; use --driver-dir";
  }
  for (const DriveMapping& drive : options_.drives) {
    if (std::optional<std::string> error = services_->map_drive(drive.letter, drive.directory)) {
      return error;
    }
  }
  for (const PortDevice& port : options_.serial_devices) {
    if (std::optional<std::string> error =
            port.command ? services_->set_serial_command(port.number, port.device)
                         : services_->set_serial_device(port.number, port.device)) {
      return error;
    }
  }
  for (const PortDevice& port : options_.parallel_devices) {
    if (std::optional<std::string> error =
            port.command ? services_->set_parallel_command(port.number, port.device)
                         : services_->set_parallel_device(port.number, port.device)) {
      return error;
    }
  }
  // Only once every check has passed: the printers of this run start with
  // an empty sheet.
  for (const auto* ports : {&options_.serial_devices, &options_.parallel_devices}) {
    for (const PortDevice& port : *ports) {
      if (port.command) continue;
      if (std::optional<std::string> error = empty_port_file(port.device)) return error;
    }
  }
  if (options_.output && *options_.output != "-") {
    if (std::optional<std::string> error = services_->set_output_file(*options_.output)) return error;
  } else if (options_.output && ::isatty(STDOUT_FILENO) == 1) {
    // The documents carry bytes of fonts and included files as they are.
    return "--output - would write the documents to the terminal; give a file or a pipe";
  }
  services_->set_notes(interpreter_report_);
  services_->set_interrupts(interrupts_);
  if (options_.preview) services_->set_document_tap(&tap_);

  if (options_.interpreter == InterpreterChoice::kGhostscript) {
    services_->use_ghostscript(
        installed_worker(executable_dir(), PSDRV_RELATIVE_INTERPRETER_WORKER,
                         PSDRV_BUILD_INTERPRETER_WORKER),
        options_.interpreter_device, options_.interpreter_output, options_.interpreter_timeout);
  }
  AlertService* alerts = &alerts_;
  if (interpreter_report_ != nullptr) {
    LinuxServices& services = *services_;
    notes_.emplace(
        alerts_, [&services] { return services.take_interpreter_text(); }, *interpreter_report_,
        [this] { return take_error_trace(); });
    alerts = &*notes_;
  }
  services_->load(options_.port_index, *alerts);
  handles_ = {};
  document_open_ = false;
  pages_done_ = 0;
  return std::nullopt;
}

void HostSession::report_to(std::string script_name, ProgressLine* progress) {
  script_name_ = script_name;
  if (interpreter_report_ != nullptr) warnings_.emplace(std::move(script_name), *interpreter_report_);
  progress_ = progress;
}

std::string HostSession::take_error_trace() {
  const std::optional<ByteOrigin> origin = services_->document_map().take_new_error();
  return origin ? error_trace_line(script_name_, *origin) + "\n" : std::string();
}

namespace {

// The calls of a list, in order.
class ListedCalls final : public CallSource {
 public:
  explicit ListedCalls(const std::vector<ScriptCall>& calls) : calls_(calls) {}
  bool next(ScriptCall& call) override {
    if (next_ == calls_.size()) return false;
    call = calls_[next_++];
    return true;
  }

 private:
  const std::vector<ScriptCall>& calls_;
  std::size_t next_ = 0;
};

}  // namespace

HostSession::Outcome HostSession::run(const std::vector<ScriptCall>& calls,
                                      std::ostream* replies) {
  ListedCalls listed(calls);
  return run(listed, replies);
}

HostSession::Outcome HostSession::run(CallSource& script, std::ostream* replies) {
  Outcome outcome;
  ScriptCall call;
  int calls_made = 0;
  OverriddenCalls calls(script, options_);
  // The run stops at the call in hand when the interrupt came during it, or
  // before the next one.
  while (calls.next(call)) {
    // A call that the options added prints no reply; a reply cut short by
    // the interrupt is the interrupt's.
    const bool made =
        interrupted() || make_call(call, calls.added() ? nullptr : replies, outcome);
    if (interrupted()) {
      outcome.interrupted_at = call.line;
      break;
    }
    ++calls_made;
    if (progress_ != nullptr && progress_->shown()) {
      progress_->update(calls_made, pages_done_ + (document_open_ ? services_->pages_shown() : 0));
    }
    if (!made) break;
  }
  if (outcome.interrupted_at != 0 && document_open_) {
    // Stopped by the user: the document is closed as the script would have
    // closed it, so that it ends with its trailer.
    ScriptCall close;
    close.opcode = kOpcodeCloseWorkstation;
    close.line = outcome.interrupted_at;
    make_call(close, nullptr, outcome);
    outcome.interrupted_close = true;
  }
  if (document_open_) {
    end_open_document();
    outcome.left_open = true;
  }
  if (warnings_) warnings_->finish();
  if (notes_) notes_->print();
  outcome.output_off = services_->output_off();
  return outcome;
}

bool HostSession::make_call(const ScriptCall& call, std::ostream* replies, Outcome& outcome) {
  // The host's arrays, as long as the counts say; unlisted words are 0.
  script::fill_call_arrays(call, handles_.handle_for(call), arrays_);
  std::array<std::int16_t, kControlWords>& control = arrays_.control;
  std::array<std::int16_t, kIntOutWords> int_out{};
  std::array<std::int16_t, 2 * kPtsOutPoints> pts_out{};

  const ParamBlock block{control.data(), arrays_.int_in.data(), arrays_.pts_in.data(),
                         int_out.data(), pts_out.data()};
  if (call.opcode == kOpcodeOpenWorkstation) {
    // The document still open is delivered first, as the driver's open
    // would deliver it, and is a document of its own.
    if (document_open_) end_open_document();
    tap_.begin_document();
  }
  if (warnings_) warnings_->before(call, *services_, document_open_);
  const std::int16_t result = services_->call(block, call.line);
  handles_.returned(call.opcode, control[kCtlHandle]);
  if (warnings_) warnings_->after(call, *services_);
  if (call.opcode == kOpcodeOpenWorkstation) {
    // A good open answers 1; a failed one leaves no document behind.
    document_open_ = result == 1;
    if (!document_open_) tap_.drop_document();
  } else if (call.opcode == kOpcodeCloseWorkstation) {
    if (document_open_) pages_done_ += services_->pages_shown();
    document_open_ = false;
    tap_.end_document();
  }

  if (replies == nullptr) return true;
  errno = 0;
  const std::size_t words =
      std::min<std::size_t>(static_cast<std::uint16_t>(control[kCtlIntOutCount]), kIntOutWords);
  const std::size_t points =
      std::min<std::size_t>(static_cast<std::uint16_t>(control[kCtlPtsOutCount]), kPtsOutPoints);
  *replies << format_reply(call.opcode, result, control[kCtlHandle],
                           std::span(int_out.data(), words), std::span(pts_out.data(), 2 * points))
           << '\n'
           << std::flush;
  if (*replies) return true;
  outcome.replies_failed_at = call.line;
  outcome.replies_error = errno;
  return false;
}

bool HostSession::wrote(const std::string& path) const { return services_->wrote(path); }

// Every byte the driver wrote reaches its device; the trailer is the
// driver's to write on a close that never came, so none is made up.
void HostSession::end_open_document() {
  pages_done_ += services_->pages_shown();
  services_->close_channel();
  document_open_ = false;
  tap_.end_document();
}

}  // namespace psdrv::host
