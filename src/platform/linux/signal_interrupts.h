// The user's interrupt on Linux: SIGINT (the terminal's interrupt key),
// SIGTERM (a request to terminate) and SIGHUP (the terminal went away).
//
// The first of them is only noted: the driver's waits and the backends'
// end at it, and the host ends the document in order and stops. A second
// one ends the process at once, by that signal's default action. The
// handlers are installed without SA_RESTART, so that a wait blocked in the
// system (a read of the terminal, a sleep) returns with EINTR and sees the
// request at once.
//
// Only a program's own main may install them: the library never changes how
// its host handles a signal.
#pragma once

#include "platform/interrupt_service.h"

namespace psdrv {

class SignalInterrupts final : public InterruptService {
 public:
  // The one object; until take_over() the signals keep their actions.
  static SignalInterrupts& instance();
  // Takes over SIGINT, SIGTERM and SIGHUP for the process.
  void take_over();

  bool requested() override;
  // The signal that asked first; 0 before any.
  int signal_number() const;

 private:
  SignalInterrupts() = default;
};

}  // namespace psdrv
