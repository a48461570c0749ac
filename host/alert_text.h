// The parts of an alert string "[icon][line|line][ button | button ]", read
// robustly: the string comes from the error string file, which anyone may
// edit, so missing brackets, empty parts and stray text must not matter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace psdrv::host {

struct AlertText {
  std::string icon;                  // the leading bracketed number, "" when absent
  std::vector<std::string> lines;    // the message lines, possibly none
  std::vector<std::string> buttons;  // the button labels, never empty
};

// Splits an alert string into its parts. The string is cut into bracketed
// groups (an unclosed bracket runs to the end) and loose text between them;
// a first bracketed group that is a number is the icon, the next part the
// message and the one after it the buttons. Parts beyond those are ignored.
// Lines and labels are trimmed, bytes outside printable ASCII are shown
// escaped (\xHH), empty labels are dropped, and without any label the alert
// has one button "OK".
AlertText parse_alert_string(std::string_view text);

}  // namespace psdrv::host
