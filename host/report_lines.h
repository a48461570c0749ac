// Text of another program for the user (an interpreter's messages,
// Ghostscript's output during a preview): each line goes to standard error
// behind a prefix that says whose it is.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace psdrv::host {

// A line of such text as it may reach a terminal: every control character
// is shown as '?', those below 20h (but the tab) and 7Fh, and those of the
// C1 range 80h to 9Fh, both as single bytes (which a terminal of 8-bit
// characters takes as controls: 9Bh opens a control sequence) and in their
// UTF-8 form. Other text, UTF-8 above all, is kept as it is.
std::string shown_line(std::string_view line);

// Prints every non-empty line of text behind prefix ("psdrv: interpreter: ")
// and flushes. The text may come from a document: each line is shown as
// shown_line() makes it, so that no control reaches the terminal.
void print_report_lines(std::ostream& report, std::string_view prefix, std::string_view text);

}  // namespace psdrv::host
