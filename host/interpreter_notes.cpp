#include "interpreter_notes.h"

#include <string_view>
#include <utility>

namespace psdrv::host {

InterpreterNotes::InterpreterNotes(AlertService& alerts, std::function<std::string()> take_text,
                                   std::ostream& report)
    : alerts_(alerts), take_text_(std::move(take_text)), report_(report) {}

void InterpreterNotes::show(AlertBlock& block) {
  alerts_.show(block);
  try {
    print();
  } catch (...) {
    // The alert has been answered; a note that cannot be printed is lost.
  }
}

void InterpreterNotes::print() {
  const std::string text = take_text_();
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    // The text comes from the document: no control character of it may
    // reach the terminal.
    std::string shown(line);
    for (char& c : shown) {
      const unsigned char byte = static_cast<unsigned char>(c);
      if ((byte < 0x20 && c != '\t') || byte == 0x7F) c = '?';
    }
    report_ << "psdrv: interpreter: " << shown << '\n';
  }
  report_.flush();
}

}  // namespace psdrv::host
