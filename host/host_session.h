// One run of the driver inside the command-line host: the driver is loaded
// once, the Linux services are installed, and the script's calls are made
// through the entry in order, as the graphics environment would make them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "call_script.h"
#include "call_warnings.h"
#include "document_tap.h"
#include "handle_rule.h"
#include "interpreter_notes.h"
#include "options.h"
#include "platform/alert_service.h"
#include "script_call_arrays.h"
#include "platform/interrupt_service.h"

namespace psdrv::host {

// The host makes its calls as the call script gives them.
using script::CallSource;
using script::ScriptCall;

// The driver directory the build or the install provides: the install's
// share/psdrv when the program runs from the installed bindir, else the
// driver/ folder of the source tree.
std::string default_driver_dir();

class LinuxServices;
class ProgressLine;

class HostSession {
 public:
  // interpreter_report: where the resident interpreter's messages are
  // printed, after each alert and at the end (standard error), the notes of
  // the services and the warnings of the run; without it they are not shown.
  HostSession(const Options& options, std::string driver_dir, AlertService& alerts,
              std::ostream* interpreter_report = nullptr);
  ~HostSession();
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  // Loads the driver, patches the header's port index, maps the drives and
  // devices and installs the services. Returns a usage error (a directory
  // that is not there, a path too long, a driver directory without a
  // readable preamble, a port device or --output file that is one of the
  // driver's files), with nothing installed. A regular file named as a port
  // device, and the file of --output, are emptied here, once the run is sure
  // to go ahead: the printer of this run starts with an empty sheet. With
  // --preview every document the run delivers is kept (documents()).
  std::optional<std::string> start();

  // Names the script in the warnings of run() (call_warnings.h), which go
  // where the interpreter's messages go; and the progress line of a long
  // run, when one is shown. Without it run() warns of nothing.
  void report_to(std::string script_name, ProgressLine* progress = nullptr);

  struct Outcome {
    bool output_off = false;     // an output failure switched the output off
    bool left_open = false;      // the script ended with the workstation open
    int replies_failed_at = 0;   // the script line whose reply could not be written
    int replies_error = 0;       // and the error (errno) that stopped it
    int interrupted_at = 0;      // the script line where the user's interrupt stopped the run
    bool interrupted_close = false;  // and the document then open was closed
  };

  // The user's interrupt (see platform/interrupt_service.h), before
  // start(); it must outlive the session. Once it comes, run() makes no
  // further call of the script: the document still open is closed as close
  // workstation closes it (its trailer is written), and the run stops.
  void set_interrupts(InterruptService* interrupts) { interrupts_ = interrupts; }

  // Makes the calls in order as the source gives them, as --output, --page,
  // --landscape and --copies change them (call_overrides.h); with replies set,
  // prints a reply line after each and stops at the first that cannot be
  // written. A document that the script left open is then delivered as far
  // as the driver wrote it (its channel is flushed and closed; no trailer is
  // made up), as is one that a later open finds still open. At the end the
  // interpreter's messages not shown yet are printed.
  Outcome run(CallSource& calls, std::ostream* replies);
  Outcome run(const std::vector<ScriptCall>& calls, std::ostream* replies);

  // The services the session installed, for a host that asks the driver
  // itself (psdrv --list-fonts).
  LinuxServices& services() { return *services_; }

  // Whether path names a file that the run wrote: a document's output file,
  // a port device that is a file, the interpreter's output.
  bool wrote(const std::string& path) const;

  // The documents the run delivered, each as its device took it, in the
  // order they were opened; kept with --preview only.
  const std::vector<std::string>& documents() const { return tap_.documents(); }
  // The number of each of them in the document map (document_map.h).
  const std::vector<std::uint32_t>& document_numbers() const { return tap_.numbers(); }
  // The script's name, as report_to() gave it.
  const std::string& script_name() const { return script_name_; }

 private:
  void end_open_document();
  // The line that traces the interpreter's newest error to the script's
  // calls, with its line end; empty when no new error came.
  std::string take_error_trace();
  bool interrupted() const { return interrupts_ != nullptr && interrupts_->requested(); }
  // Makes one call as the host makes it; false when its reply could not be
  // written (the outcome says where).
  bool make_call(const ScriptCall& call, std::ostream* replies, Outcome& outcome);

  Options options_;
  std::string driver_dir_;
  AlertService& alerts_;
  std::ostream* interpreter_report_;
  InterruptService* interrupts_ = nullptr;
  // Declared before the services, which hold it as their alert service.
  std::optional<InterpreterNotes> notes_;
  DocumentTap tap_;
  std::unique_ptr<LinuxServices> services_;
  // The handle passed to every call without ctl6=.
  script::HandleRule handles_;
  bool document_open_ = false;  // a good open without its close since
  std::optional<CallWarnings> warnings_;
  ProgressLine* progress_ = nullptr;
  std::string script_name_ = "<script>";
  int pages_done_ = 0;  // pages shown by the documents of the run that have ended
  // The host's arrays, kept from call to call.
  script::ScriptCallArrays arrays_;
};

}  // namespace psdrv::host
