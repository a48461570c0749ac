#include "platform/linux/document_sheet.h"

#include <algorithm>
#include <charconv>

namespace psdrv {
namespace {

constexpr std::string_view kBoxComment = "%%BoundingBox:";
constexpr std::string_view kEndComments = "%%EndComments";
// A sheet of more than this many points is no page of the driver's.
constexpr int kLargestSide = 32767;

// The next number of text from at, after blanks; false when there is none.
bool take_number(std::string_view text, std::size_t& at, int& value) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  const char* first = text.data() + at;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end == first) return false;
  at += static_cast<std::size_t>(end - first);
  return true;
}

}  // namespace

std::optional<SheetSize> document_sheet(std::string_view start) {
  start = start.substr(0, std::min(start.size(), kSheetSearchBytes));
  std::size_t line = 0;
  while (line < start.size()) {
    std::size_t end = start.find('\n', line);
    if (end == std::string_view::npos) end = start.size();
    const std::string_view text = start.substr(line, end - line);
    if (text.starts_with(kEndComments)) return std::nullopt;
    if (text.starts_with(kBoxComment)) {
      std::size_t at = kBoxComment.size();
      int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      if (!take_number(text, at, x0) || !take_number(text, at, y0) ||
          !take_number(text, at, x1) || !take_number(text, at, y1)) {
        return std::nullopt;
      }
      // The box holds the page's last point: the sheet is one point more.
      if (x0 != 0 || y0 != 0 || x1 < 0 || y1 < 0 || x1 >= kLargestSide || y1 >= kLargestSide) {
        return std::nullopt;
      }
      return SheetSize{x1 + 1, y1 + 1};
    }
    line = end + 1;
  }
  return std::nullopt;
}

std::string sheet_request(const SheetSize& sheet) {
  return "<< /PageSize [" + std::to_string(sheet.width) + " " + std::to_string(sheet.height) +
         "] >> setpagedevice\n";
}

}  // namespace psdrv
