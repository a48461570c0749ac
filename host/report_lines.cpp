#include "report_lines.h"

#include <algorithm>
#include <string>

namespace psdrv::host {

void print_report_lines(std::ostream& report, std::string_view prefix, std::string_view text) {
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    std::string shown(line);
    for (char& c : shown) {
      const unsigned char byte = static_cast<unsigned char>(c);
      if ((byte < 0x20 && c != '\t') || byte == 0x7F) c = '?';
    }
    report << prefix << shown << '\n';
  }
  report.flush();
}

}  // namespace psdrv::host
