/*
 * Passes each alert on to another alert service, then pulls the interpreter's pending text and an
 * optional trace through callbacks and writes both to the report; print() alone does the second
 * half, for text that no alert follows.
 */
#include "interpreter_notes.h"

#include <utility>

#include "report_lines.h"

namespace psdrv::host {

InterpreterNotes::InterpreterNotes(AlertService& alerts, std::function<std::string()> take_text,
                                   std::ostream& report, std::function<std::string()> take_trace)
    : alerts_(alerts),
      take_text_(std::move(take_text)),
      report_(report),
      take_trace_(std::move(take_trace)) {}

void InterpreterNotes::show(AlertBlock& block) {
  alerts_.show(block);
  try {
    print();
  } catch (...) {
    // The alert has been answered; a note that cannot be printed is lost.
  }
}

void InterpreterNotes::print() {
  print_report_lines(report_, "psdrv: interpreter: ", take_text_());
  // Calling an empty std::function would throw std::bad_function_call, and the trace source is
  // optional.
  if (!take_trace_) return;
  const std::string trace = take_trace_();
  if (!trace.empty()) report_ << trace << std::flush;
}

}  // namespace psdrv::host
