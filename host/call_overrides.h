// The calls of a script as psdrv's command line overrides them. With
// --output every open call prints on a file named CON, which the services
// then write to the run's output; with --page every open call takes that
// page; with --landscape every document is turned: an orientation escape
// (27) follows each open call, and the script's own escape 27 turns to
// landscape too. Without these options the calls pass unchanged.
#pragma once

#include "call_script.h"
#include "options.h"

namespace psdrv::host {

using script::CallSource;
using script::ScriptCall;

class OverriddenCalls final : public CallSource {
 public:
  OverriddenCalls(CallSource& calls, const Options& options);
  bool next(ScriptCall& call) override;
  // True when the call that next() gave last is one the options added, not
  // one of the script: no reply is printed for it.
  bool added() const { return added_; }

 private:
  void override_open(ScriptCall& call) const;

  CallSource& calls_;
  bool to_output_;
  std::optional<PageChoice> page_;
  bool landscape_;
  bool turn_next_ = false;  // an open call came: the escape that turns its document follows
  bool added_ = false;
};

}  // namespace psdrv::host
