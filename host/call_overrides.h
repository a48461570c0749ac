// The calls of a script as psdrv's command line overrides them. With
// --output every open call prints on a file named CON, which the services
// then write to the run's output; with --page every open call takes that
// page. --landscape and --copies are the setting escapes a script would
// make: an orientation escape (27) with 1, a copies escape (28) with the
// number, right after each open call, before the prolog reads them; and
// the script's own escapes 27 and 28 take those values too. Without these
// options the calls pass unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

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
  // A setting escape that the options make after every open, and whose
  // value they give the script's own.
  struct Setting {
    std::int16_t escape = 0;
    std::int16_t value = 0;
  };

  void override_open(ScriptCall& call) const;
  void override_setting(ScriptCall& call) const;

  CallSource& calls_;
  bool to_output_;
  std::optional<PageChoice> page_;
  std::array<Setting, 2> settings_{};
  std::size_t setting_count_ = 0;
  std::size_t next_added_ = 0;  // after an open call: the next setting to add
  bool added_ = false;
};

}  // namespace psdrv::host
