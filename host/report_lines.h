// Text of another program for the user (an interpreter's messages,
// Ghostscript's output during a preview): each line goes to standard error
// behind a prefix that says whose it is.
#pragma once

#include <ostream>
#include <string_view>

namespace psdrv::host {

// Prints every non-empty line of text behind prefix ("psdrv: interpreter: ")
// and flushes. The text may come from a document: its control characters
// are shown as '?', so that none reaches the terminal.
void print_report_lines(std::ostream& report, std::string_view prefix, std::string_view text);

}  // namespace psdrv::host
