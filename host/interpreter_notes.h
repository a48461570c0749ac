// The interpreter's messages for the user. The driver reads the messages of
// the resident interpreter only to clear them; the host shows their text
// instead: after every alert, so that the user sees why a job failed right
// below the alert that says it did, and at the end of the run. Each line
// goes to standard error behind "psdrv: interpreter: ", followed by the
// host's own lines about it (where in the script an error came from).
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "platform/alert_service.h"

namespace psdrv::host {

class InterpreterNotes final : public AlertService {
 public:
  // alerts: the service that shows and answers the alert; take_text: the
  // interpreter's text since it was last asked; report: standard error;
  // take_trace: lines of the host's own to print after the text (each
  // with its line end, shown as they are), empty for none.
  InterpreterNotes(AlertService& alerts, std::function<std::string()> take_text,
                   std::ostream& report, std::function<std::string()> take_trace = {});

  // Shows the alert, then the interpreter's text. Never throws.
  void show(AlertBlock& block) override;

  // Prints the interpreter's text that has not been shown yet.
  void print();

 private:
  AlertService& alerts_;
  std::function<std::string()> take_text_;
  std::ostream& report_;
  std::function<std::string()> take_trace_;
};

}  // namespace psdrv::host
