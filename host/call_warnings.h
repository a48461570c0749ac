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
#include "core/escape_dispatch.h"
#include "core/limits.h"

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
  // it ends holds. Inline, with a look that passes nearly every call on at
  // once: the run makes it after every call.
  void before(const ScriptCall& call, const LinuxServices& services, bool document_open) {
    if (may_warn_before(call) || reads_files(call)) warn_before(call, services, document_open);
  }
  // After the call: the files it could not read.
  void after(const ScriptCall& call, LinuxServices& services) {
    if (reads_files(call)) warn_after(call, services);
  }
  // How many warnings were not shown, if any.
  void finish();

 private:
  enum Kind { kUnprintedPage, kCutCall, kUnreadFile, kNothingPlaced, kKinds };
  static constexpr std::int16_t kOpcodeClose = 2;
  static constexpr std::int16_t kOpcodeClear = 3;
  static constexpr std::int16_t kOpcodeEscape = 5;

  // Calls that may be cut or may end a page (see page_ending_call).
  static bool may_warn_before(const ScriptCall& call) {
    const std::size_t words = call.int_count ? *call.int_count : call.int_in.size();
    const std::size_t points = call.pts_count ? *call.pts_count : call.pts_in.size() / 2;
    return words > kMaxIntIn || points > kMaxPtsIn || call.opcode == kOpcodeClose ||
           call.opcode == kOpcodeClear ||
           (call.opcode == kOpcodeEscape &&
            (call.sub_function == kEscFormAdvance || call.sub_function == kEscFormAdvance2));
  }
  // Calls that read a file (see file_kind).
  static bool reads_files(const ScriptCall& call) {
    return call.opcode == kOpcodeEscape &&
           (call.sub_function == kEscBitImage || call.sub_function == kEscIncludeFile);
  }
  void warn_before(const ScriptCall& call, const LinuxServices& services, bool document_open);
  void warn_after(const ScriptCall& call, LinuxServices& services);
  void warn(Kind kind, int line, const std::string& text);

  std::string script_name_;
  std::ostream& out_;
  std::array<int, kKinds> given_{};
  bool output_was_on_ = false;  // before the call: a document open, its output on
};

}  // namespace psdrv::host
