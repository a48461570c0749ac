// The warnings of a run: calls that do not do what their script may expect,
// while the run goes on and its exit status stays as it is. Each names the
// script and the line of the call:
//
// - a form advance, clear workstation or close that ends a page which was
//   drawn on but never marked by update workstation (or alpha text): the
//   page is not printed;
// - a call with more words of int= than the 128 a call carries, or more
//   points than 2048: the driver takes the first ones, so a text is cut;
// - a bit image or an included PostScript file whose file cannot be read,
//   with the host path and the reason: nothing is drawn;
// - an included file that was read but placed nothing, since the driver
//   found no PostScript in it with a bounding box it can fit.
//
// After a few warnings of one kind, the rest of that kind are only counted,
// and the count is given at the end.
#pragma once

#include <array>
#include <ostream>
#include <string>

#include "call_script.h"

namespace psdrv::host {

using script::ScriptCall;

class LinuxServices;

class CallWarnings {
 public:
  // Warnings of one kind shown before the rest are only counted.
  static constexpr int kShownPerKind = 10;

  CallWarnings(std::string script_name, std::ostream& out);

  // Before a call is made; document_open: a document is open on the
  // workstation. What the call itself says (its counts) and what the page
  // it ends holds.
  void before(const ScriptCall& call, const LinuxServices& services, bool document_open);
  // After the call: the files it could not read.
  void after(const ScriptCall& call, LinuxServices& services);
  // How many warnings were not shown, if any.
  void finish();

 private:
  enum Kind { kUnprintedPage, kCutCall, kUnreadFile, kNothingPlaced, kKinds };
  void warn(Kind kind, int line, const std::string& text);

  std::string script_name_;
  std::ostream& out_;
  std::array<int, kKinds> given_{};
  bool output_was_on_ = false;  // before the call: a document open, its output on
};

}  // namespace psdrv::host
