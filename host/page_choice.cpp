#include "page_choice.h"

#include "call_script.h"
#include "core/call_arrays.h"
#include "core/open_call.h"
#include "quoted.h"

namespace psdrv::host {
namespace {

// Bytes that the script's line reader would take as the end of the field
// (blanks, a comment, a string, the end of the line): none is part of a page.
bool breaks_field(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n' || c == '#' ||
         c == '"';
}

std::string without_prefix(std::string message, std::string_view prefix) {
  if (message.starts_with(prefix)) message.erase(0, prefix.size());
  return message;
}

}  // namespace

PageReading read_page_choice(std::string_view value) {
  // The field as one token: a byte that would end it is read as '?', which
  // is no page either, and the message shows the value as given.
  std::string field(value);
  for (char& c : field) {
    if (breaks_field(c)) c = '?';
  }
  const ParsedScript parsed = parse_script("open_workstation page=" + field);
  PageReading reading;
  if (parsed.error || parsed.calls.size() != 1) {
    std::string message =
        parsed.error ? without_prefix(parsed.error->message, "field page=: ") : "no page size";
    const std::string shown = quoted(field);
    const std::size_t at = message.find(shown);
    if (at != std::string::npos) message.replace(at, shown.size(), quoted(value));
    reading.error = std::move(message);
    return reading;
  }
  const std::vector<std::int16_t>& words = parsed.calls.front().int_in;
  PageChoice page;
  page.index = static_cast<std::uint8_t>(static_cast<std::uint16_t>(words.at(kOpenPageWord)) >> 8);
  if (page.index == kOpenCustomPage) {
    page.width = words.at(kOpenCustomWidthWord);
    page.height = words.at(kOpenCustomHeightWord);
  }
  reading.page = page;
  return reading;
}

}  // namespace psdrv::host
