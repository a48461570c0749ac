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
#include "options.h"
#include "platform/alert_service.h"

namespace psdrv::host {

// The driver directory the build or the install provides: the install's
// share/psdrv when the program runs from the installed bindir, else the
// driver/ folder of the source tree.
std::string default_driver_dir();

class LinuxServices;

class HostSession {
 public:
  HostSession(const Options& options, std::string driver_dir, AlertService& alerts);
  ~HostSession();
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  // Loads the driver, patches the header's port index, maps the drives and
  // devices and installs the services. Returns a usage error (a directory
  // that is not there, a path too long), with nothing installed.
  std::optional<std::string> start();

  // Makes the calls in order; with replies set, prints a reply line after
  // each. Returns true when an output failure has switched the output off.
  bool run(const std::vector<ScriptCall>& calls, std::ostream* replies);

 private:
  Options options_;
  std::string driver_dir_;
  AlertService& alerts_;
  std::unique_ptr<LinuxServices> services_;
  // What the last open workstation returned in control[6]: the handle passed
  // to every call without ctl6=, 0 before the first open and after a failed one.
  std::int16_t handle_ = 0;
};

}  // namespace psdrv::host
