/*
 * Writes each warning of a run as one flushed line on the stream it was given, and counts those
 * past the limit of their kind. The inline before and after in the header pick the calls worth a
 * look. warn_before then checks the counts and the page state, and warn_after looks at what became
 * of the file. warn_before also stores output_was_on_, which warn_after reads, so the two must run
 * in that order around the same call.
 */
#include "call_warnings.h"

#include <string_view>
#include <utility>

#include "core/escape_dispatch.h"
#include "core/limits.h"
#include "linux_services.h"
#include "quoted.h"

namespace psdrv::host {
namespace {

// The class has the same numbers as private constants, which the free functions below cannot
// reach, so both sets must agree.
constexpr std::int16_t kOpcodeClose = 2;
constexpr std::int16_t kOpcodeClear = 3;
constexpr std::int16_t kOpcodeEscape = 5;

// The script's name of a call that ends the page; empty for any other call.
std::string_view page_ending_call(const ScriptCall& call) {
  // may_warn_before in the header lists the same four calls; one added only here would normally
  // never get this far.
  if (call.opcode == kOpcodeClose) return "close_workstation";
  if (call.opcode == kOpcodeClear) return "clear_workstation";
  if (call.opcode != kOpcodeEscape) return {};
  if (call.sub_function == kEscFormAdvance) return "form_advance";
  if (call.sub_function == kEscFormAdvance2) return "form_advance_22";
  return {};
}

// What the driver reads from a file a call names, for the warning.
std::string_view file_kind(const ScriptCall& call) {
  if (call.opcode != kOpcodeEscape) return {};
  if (call.sub_function == kEscBitImage) return "the image file";
  if (call.sub_function == kEscIncludeFile) return "the PostScript file";
  return {};
}

// The file an include call names: its words from [3] to the first 0, a byte
// each, as the driver takes them.
std::string included_name(const ScriptCall& call) {
  std::string name;
  // Words 0 to 2 are not part of the name. Only a whole word of 0 ends it: 0x0141 gives the byte
  // 0x41, while 0x0100 adds a zero byte and the name goes on.
  for (std::size_t i = 3; i < call.int_in.size() && call.int_in[i] != 0; ++i) {
    name += static_cast<char>(call.int_in[i] & 0xFF);
  }
  return name;
}

// An include call that the driver carries out (int_in[0] 1, a rectangle).
bool places_a_file(const ScriptCall& call) {
  return call.opcode == kOpcodeEscape && call.sub_function == kEscIncludeFile &&
         !call.int_in.empty() && call.int_in[0] == 1 && call.pts_in_count() >= 2;
}

}  // namespace

CallWarnings::CallWarnings(std::string script_name, std::ostream& out)
    : script_name_(std::move(script_name)), out_(out) {}

void CallWarnings::warn(Kind kind, int line, const std::string& text) {
  // Counted before the test, so the 11th warning of a kind is the first kept back, and finish can
  // tell how many were.
  if (++given_[kind] > kShownPerKind) return;
  out_ << "psdrv: warning: " << script_name_ << ':' << line << ": " << text << '\n'
       << std::flush;
}

void CallWarnings::warn_before(const ScriptCall& call, const LinuxServices& services,
                               bool document_open) {
  if (call.int_in_count() > kMaxIntIn) {
    warn(kCutCall, call.line,
         "int= holds " + std::to_string(call.int_in_count()) + " words, more than the " +
             std::to_string(kMaxIntIn) + " a call carries: the driver takes the first " +
             std::to_string(kMaxIntIn) + ", and a text is cut there");
  }
  if (call.pts_in_count() > kMaxPtsIn) {
    warn(kCutCall, call.line,
         "pts= holds " + std::to_string(call.pts_in_count()) + " points, more than the " +
             std::to_string(kMaxPtsIn) + " a call carries: the driver takes the first " +
             std::to_string(kMaxPtsIn));
  }
  // Set ahead of the return below: an include call ends no page, and warn_after would otherwise
  // read the value of an earlier call.
  output_was_on_ = document_open && !services.output_off();
  const std::string_view ending = page_ending_call(call);
  if (ending.empty() || !document_open || services.output_off() ||
      !services.page_drawn_unmarked()) {
    return;
  }
  std::string text(ending);
  text += " ends a page that was drawn on but never marked by update_workstation, so the page "
          "is not printed";
  if (call.opcode != kOpcodeClose) text += " (what was drawn on it shows on the next page that is)";
  warn(kUnprintedPage, call.line, text);
}

void CallWarnings::warn_after(const ScriptCall& call, LinuxServices& services) {
  const std::string_view kind = file_kind(call);
  if (kind.empty()) return;
  const std::vector<FailureNotes::ReadFailure> failures = services.take_read_failures();
  // An unreadable file gets its own warning below, so this one needs an empty list.
  if (failures.empty() && places_a_file(call) && output_was_on_ && !services.output_off() &&
      !services.last_include_placed()) {
    warn(kNothingPlaced, call.line,
         "the PostScript file " + escaped(included_name(call)) +
             " places nothing: the driver found no PostScript in it with a bounding box "
             "(a %%BoundingBox: line) that it can fit into the rectangle");
  }
  for (const FailureNotes::ReadFailure& failure : failures) {
    std::string text(kind);
    text += ' ';
    text += escaped(failure.name);
    text += " cannot be read (";
    if (failure.path != failure.name) text += escaped(failure.path) + ": ";
    text += escaped(failure.reason);
    text += "), so nothing is drawn";
    warn(kUnreadFile, call.line, text);
  }
}

void CallWarnings::finish() {
  int left_out = 0;
  for (const int given : given_) {
    // With 10 shown per kind, 13 of one kind and 4 of another leave 3 out.
    if (given > kShownPerKind) left_out += given - kShownPerKind;
  }
  if (left_out == 0) return;
  out_ << "psdrv: " << left_out << " more warning" << (left_out == 1 ? "" : "s")
       << " of the same kinds were not shown\n"
       << std::flush;
}

}  // namespace psdrv::host
