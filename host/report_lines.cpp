#include "report_lines.h"

#include <algorithm>
#include <string>

namespace psdrv::host {
namespace {

constexpr char kShownInstead = '?';

// The length of the UTF-8 sequence that starts text (2 to 4 bytes, no
// overlong form, no surrogate, nothing beyond U+10FFFF), and its code point;
// 0 when text starts with no such sequence.
std::size_t utf8_sequence(std::string_view text, char32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3Fu);
  }
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool is_c1(char32_t code) { return code >= 0x80 && code <= 0x9F; }

}  // namespace

std::string shown_line(std::string_view line) {
  std::string shown;
  shown.reserve(line.size());
  for (std::size_t at = 0; at < line.size();) {
    const auto byte = static_cast<unsigned char>(line[at]);
    if (byte >= 0x80) {
      char32_t code = 0;
      const std::size_t length = utf8_sequence(line.substr(at), code);
      if (length != 0) {
        if (is_c1(code)) {
          shown += kShownInstead;
        } else {
          shown.append(line.substr(at, length));
        }
        at += length;
        continue;
      }
      // A byte outside any sequence: one of the C1 range would be a control
      // to a terminal of 8-bit characters; the others are letters there.
      shown += is_c1(byte) ? kShownInstead : line[at];
    } else if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
      shown += kShownInstead;
    } else {
      shown += line[at];
    }
    ++at;
  }
  return shown;
}

void print_report_lines(std::ostream& report, std::string_view prefix, std::string_view text) {
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    report << prefix << shown_line(line) << '\n';
  }
  report.flush();
}

}  // namespace psdrv::host
