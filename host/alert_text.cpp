/*
 * Turns an alert string into icon text, message lines and button labels in two stages. split_parts
 * first cuts the text at its brackets, then parse_alert_string takes the parts from left to right
 * through the index next, with split_bars cutting the message and the button part at each bar.
 * Parts and pieces are views into the caller's text, which must stay alive during the call, while
 * the returned AlertText owns its strings. No input is reported as an error.
 */
#include "alert_text.h"

#include <algorithm>

#include "quoted.h"

namespace psdrv::host {
namespace {

struct Part {
  std::string_view text;
  bool bracketed = false;
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string printable(std::string_view text) { return escaped(trim(text)); }

std::vector<Part> split_parts(std::string_view text) {
  std::vector<Part> parts;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == '[') {
      const std::size_t close = text.find(']', pos + 1);
      const std::size_t end = close == std::string_view::npos ? text.size() : close;
      // A bracketed part is kept even when empty, so that it holds its place: "[1][][Yes]" gives
      // no lines and the button "Yes".
      parts.push_back({text.substr(pos + 1, end - pos - 1), true});
      pos = close == std::string_view::npos ? text.size() : close + 1;
      continue;
    }
    const std::size_t open = std::min(text.find('[', pos), text.size());
    std::string_view loose = text.substr(pos, open - pos);
    // A stray ']' in loose text is taken as part of it.
    if (!trim(loose).empty()) parts.push_back({loose, false});
    pos = open;
  }
  return parts;
}

std::vector<std::string_view> split_bars(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t pos = 0;
  while (true) {
    const std::size_t bar = text.find('|', pos);
    if (bar == std::string_view::npos) {
      // The rest is added even when empty, so the result has at least one piece and "a||b" gives
      // three.
      pieces.push_back(text.substr(pos));
      return pieces;
    }
    pieces.push_back(text.substr(pos, bar - pos));
    pos = bar + 1;
  }
}

bool is_number(std::string_view text) {
  text = trim(text);
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

AlertText parse_alert_string(std::string_view text) {
  AlertText alert;
  std::vector<Part> parts = split_parts(text);
  std::size_t next = 0;
  // Only a bracketed number counts as the icon: "3[Hi]" has the message "3" and the button "Hi".
  if (!parts.empty() && parts[0].bracketed && is_number(parts[0].text)) {
    alert.icon = std::string(trim(parts[0].text));
    next = 1;
  }
  if (next < parts.size()) {
    // An empty message has no lines; otherwise every line is kept, empty
    // ones included, since a blank line may be meant as a spacer.
    if (!trim(parts[next].text).empty()) {
      for (std::string_view line : split_bars(parts[next].text)) {
        alert.lines.push_back(printable(line));
      }
    }
    ++next;
  }
  if (next < parts.size()) {
    for (std::string_view label : split_bars(parts[next].text)) {
      std::string button = printable(label);
      if (!button.empty()) alert.buttons.push_back(std::move(button));
    }
  }
  if (alert.buttons.empty()) alert.buttons.emplace_back("OK");
  return alert;
}

}  // namespace psdrv::host
