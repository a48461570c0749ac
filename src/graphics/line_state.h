// The line type and width at a page start.
#pragma once

namespace psdrv {

// Every page starts in the printer with solid lines one device unit wide:
// the page's save level brings that state back. The driver keeps the host's
// line type and width across pages, so it writes them again at the start of
// a page whenever they differ from that state; otherwise a dashed or wide
// line would print solid and thin from the second page on, and a line type
// given to open workstation would never reach the printer.
void put_line_state();

}  // namespace psdrv
