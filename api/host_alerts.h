// The alert service of the library: the host's own alert handler when it
// has set one, else alerts on the terminal as psdrv shows them. Every answer
// is noted in the call recording, if there is one.
#pragma once

#include <psdrv/psdrv.h>

#include "platform/alert_service.h"
#include "terminal_alerts.h"

namespace psdrv::api {

class CallRecorder;

class HostAlerts final : public AlertService {
 public:
  HostAlerts();

  // A null handler gives the alerts back to the terminal.
  void set_handler(psdrv_alert_fn handler, void* context);
  void set_recorder(CallRecorder* recorder) { recorder_ = recorder; }

  // Called from inside the driver: never throws.
  void show(AlertBlock& block) override;

 private:
  host::TerminalAlerts terminal_;
  psdrv_alert_fn handler_ = nullptr;
  void* context_ = nullptr;
  CallRecorder* recorder_ = nullptr;
};

}  // namespace psdrv::api
