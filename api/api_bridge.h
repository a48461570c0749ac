// What the interface's functions outside psdrv_api.cpp reach of the loaded
// driver, and the entry they run in: the same guard as every other
// function (calls never overlap, no exception crosses the C boundary), and
// the same path for a call (the recorder, the services, the handle rule).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/call_arrays.h"
#include "handle_rule.h"

namespace psdrv::host {
class LinuxServices;
}

namespace psdrv::api {

class CallRecorder;
class HostAlerts;

// The parts of the loaded driver.
struct DriverParts {
  host::LinuxServices& services;
  HostAlerts& alerts;
  std::unique_ptr<CallRecorder>& recorder;
  // What psdrv would pass in control[6] without ctl6=, after every call so far.
  script::HandleRule& handles;
  // The interpreter's text taken from the services and not yet handed over.
  std::string& interpreter_text;
};

// A body that runs inside the entry, with the loaded driver's parts or null
// when no driver is loaded; it returns what the function returns.
class DriverBody {
 public:
  // Made from a lambda at each use, which outlives the call it is passed to.
  template <typename Body>
  DriverBody(Body&& body)
      : body_(&body), run_([](void* b, DriverParts* parts) {
          return (*static_cast<std::remove_reference_t<Body>*>(b))(parts);
        }) {}
  int operator()(DriverParts* parts) const { return run_(body_, parts); }

 private:
  void* body_;
  int (*run_)(void*, DriverParts*);
};

// Runs body inside the entry of function: a body that starts while another
// call runs is not run (-1, with the refusal on standard error); an
// exception becomes -1 with a message.
int run_entered(const char* function, DriverBody body) noexcept;

// "no driver is loaded (call psdrv_load first)", as every setting says it; -1.
int no_driver(const char* function);

// Writes "psdrv: FUNCTION: TEXT" on standard error, as every failure does,
// keeps it for psdrv_last_message, and returns -1.
int failed(const char* function, std::string_view text);

// One call through the driver, recorded when a recording runs, and counted
// by the handle rule.
std::int16_t make_call(DriverParts& driver, const char* function, const ParamBlock& block);

// A setting of the host, noted in the recording as the psdrv option that
// gives it.
void note_option(DriverParts& driver, const std::string& option);

// Keeps the text of the last failure for psdrv_last_message (last_message.cpp).
void remember_message(const char* function, std::string_view text);

}  // namespace psdrv::api
