#include "papers.h"

#include <array>

#include "core/open_call.h"
#include "core/page_sizes.h"
#include "line_fault.h"
#include "nearest_name.h"
#include "quoted_text.h"
#include "script_number.h"

namespace psdrv::script {
namespace {

constexpr PageWords table_page(std::uint8_t index) { return {index, 0, 0}; }
constexpr PageWords custom_page(std::int16_t width, std::int16_t height) {
  return {kOpenCustomPage, width, height};
}

// The sizes of the page-size table by their first index; the others in
// hundredths of an inch, rounded to the nearest.
constexpr Paper kPapers[] = {
    {"letter", "8.5 x 11 in", table_page(0)},
    {"legal", "8.5 x 14 in", table_page(31)},
    {"tabloid", "11 x 17 in", table_page(41)},
    {"ledger", "17 x 11 in", custom_page(1700, 1100)},
    {"executive", "7.25 x 10.5 in", custom_page(725, 1050)},
    {"folio", "8.5 x 13 in", custom_page(850, 1300)},
    {"half_letter", "5.5 x 8.5 in", table_page(1)},
    {"statement", "5.5 x 8.5 in", table_page(1)},
    {"a3", "297 x 420 mm", custom_page(1169, 1654)},
    {"a4", "210 x 297 mm", table_page(21)},
    {"a5", "148 x 210 mm", custom_page(583, 827)},
    {"a6", "105 x 148 mm", custom_page(413, 583)},
    {"b4", "250 x 353 mm", custom_page(984, 1390)},
    {"b5", "176 x 250 mm", table_page(6)},
    {"env10", "4.125 x 9.5 in", custom_page(413, 950)},
    {"envdl", "110 x 220 mm", custom_page(433, 866)},
    {"envc5", "162 x 229 mm", custom_page(638, 902)},
    {"envmonarch", "3.875 x 7.5 in", custom_page(388, 750)},
};

constexpr auto kPaperNames = [] {
  std::array<std::string_view, std::size(kPapers)> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kPapers[i].name;
  return names;
}();

// One extent of WIDTHxHEIGHT, in hundredths of an inch.
std::optional<std::int16_t> page_extent(std::string_view value, std::string_view text,
                                        const char* what, std::string& error) {
  long hundredths = 0;
  if (read_number(text, hundredths) != NumberForm::kOk || hundredths < 1 ||
      hundredths > kMaxCustomHundredths) {
    error = "the " + std::string(what) + " in " + quoted(value) +
            " must be a number of hundredths of an inch " + range_text(1, kMaxCustomHundredths);
    return std::nullopt;
  }
  return static_cast<std::int16_t>(hundredths);
}

}  // namespace

std::span<const Paper> papers() { return kPapers; }

const Paper* find_paper(std::string_view name) {
  for (const Paper& paper : kPapers) {
    if (same_name(name, paper.name)) return &paper;
  }
  return nullptr;
}

std::string paper_names() {
  std::string text;
  for (std::size_t i = 0; i < std::size(kPapers); ++i) {
    if (i != 0) text += i + 1 == std::size(kPapers) ? " or " : ", ";
    text += kPapers[i].name;
  }
  return text;
}

std::optional<PageWords> read_page_words(std::string_view value, std::string& error) {
  if (const Paper* paper = find_paper(value)) return paper->words;
  long index = 0;
  if (read_number(value, index) == NumberForm::kOk) {
    LineFault fault;
    const std::optional<long> page = number_in(value, 0, kPageSizes - 1, fault);
    if (!page) {
      error = fault.message;
      return std::nullopt;
    }
    return table_page(static_cast<std::uint8_t>(*page));
  }
  const std::size_t by = value.find('x');
  if (by == std::string_view::npos || by == 0 || value[0] < '0' || value[0] > '9') {
    error = "unknown page size " + quoted(value);
    const std::size_t near = nearest_name(value, kPaperNames);
    if (near < kPaperNames.size()) {
      error += "; did you mean ";
      error += kPaperNames[near];
      error += "? The";
    } else {
      error += "; the";
    }
    error += " sizes are the papers " + paper_names() + " (in any case), an index 0 to " +
             std::to_string(kPageSizes - 1) + ", or WIDTHxHEIGHT in hundredths of an inch";
    return std::nullopt;
  }
  const std::optional<std::int16_t> width = page_extent(value, value.substr(0, by), "width", error);
  if (!width) return std::nullopt;
  const std::optional<std::int16_t> height = page_extent(value, value.substr(by + 1), "height", error);
  if (!height) return std::nullopt;
  return custom_page(*width, *height);
}

std::string paper_table(std::string_view indent) {
  constexpr std::size_t kNameWidth = 13;
  constexpr std::size_t kSizeWidth = 16;
  constexpr std::size_t kColumns = 2;
  std::string text;
  for (std::size_t i = 0; i < std::size(kPapers); ++i) {
    const Paper& paper = kPapers[i];
    const bool first = i % kColumns == 0;
    const bool last = i % kColumns == kColumns - 1 || i + 1 == std::size(kPapers);
    if (first) text += indent;
    std::string entry(paper.name);
    entry.resize(kNameWidth, ' ');
    entry += paper.size;
    if (!last) entry.resize(kNameWidth + kSizeWidth, ' ');
    text += entry;
    if (last) text += '\n';
  }
  return text;
}

}  // namespace psdrv::script
