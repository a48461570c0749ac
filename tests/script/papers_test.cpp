// The papers a user names: each gives the page of its size, the papers of
// the driver's page-size table by their index and the others as custom
// sizes; names are found in any case; page= reads them as the open call's
// words.
#include "papers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "call_script.h"
#include "core/open_call.h"
#include "core/page_sizes.h"

namespace psdrv::script {
namespace {

// A paper's size in inches, from its text ("210 x 297 mm", "8.5 x 11 in").
std::pair<double, double> inches(std::string_view size) {
  double width = 0;
  double height = 0;
  char unit[3] = {};
  EXPECT_EQ(std::sscanf(std::string(size).c_str(), "%lf x %lf %2s", &width, &height, unit), 3) << size;
  const double per_inch = std::string(unit) == "mm" ? 25.4 : 1.0;
  EXPECT_TRUE(std::string(unit) == "mm" || std::string(unit) == "in") << size;
  return {width / per_inch, height / per_inch};
}

TEST(Papers, EachGivesThePageOfItsSize) {
  for (const Paper& paper : papers()) {
    SCOPED_TRACE(std::string(paper.name));
    const auto [width, height] = inches(paper.size);
    if (paper.words.page == kOpenCustomPage) {
      EXPECT_EQ(paper.words.width, std::lround(width * 100));
      EXPECT_EQ(paper.words.height, std::lround(height * 100));
    } else {
      ASSERT_LT(paper.words.page, kPageSizes);
      EXPECT_EQ(paper.words.width, 0);
      EXPECT_EQ(paper.words.height, 0);
      // The table's largest coordinates, one less than the device units.
      const PageSize size = page_size_at(paper.words.page);
      EXPECT_NEAR(size.max_x + 1, width * 300, 1.0);
      EXPECT_NEAR(size.max_y + 1, height * 300, 1.0);
    }
  }
}

// Every size of the table has a name but the long sheet of index 55, which
// no paper has; a custom size never stands for a size the table has.
TEST(Papers, TheTablesSizesAllHaveNamesAndTheOthersAreCustom) {
  std::set<std::pair<int, int>> named;
  for (const Paper& paper : papers()) {
    if (paper.words.page != kOpenCustomPage) {
      const PageSize size = page_size_at(paper.words.page);
      named.insert({size.max_x, size.max_y});
    }
  }
  for (std::uint8_t index = 0; index < kPageSizes; ++index) {
    const PageSize size = page_size_at(index);
    if (index == 55) continue;
    EXPECT_TRUE(named.count({size.max_x, size.max_y})) << "index " << int{index} << " has no name";
  }
  for (const Paper& paper : papers()) {
    if (paper.words.page != kOpenCustomPage) continue;
    const std::pair<int, int> size{3 * paper.words.width - 1, 3 * paper.words.height - 1};
    for (const auto& [x, y] : named) {
      EXPECT_FALSE(std::abs(size.first - x) <= 3 && std::abs(size.second - y) <= 3) << paper.name;
    }
  }
}

TEST(Papers, NamesAreFoundInAnyCaseAndAreUnique) {
  std::set<std::string> names;
  for (const Paper& paper : papers()) {
    EXPECT_TRUE(names.insert(std::string(paper.name)).second) << paper.name;
    for (char c : paper.name) EXPECT_FALSE(c >= 'A' && c <= 'Z') << paper.name;
    EXPECT_EQ(find_paper(paper.name), &paper);
  }
  const struct {
    const char* name;
    const char* found;  // null: none
  } cases[] = {
      {"A4", "a4"},         {"Letter", "letter"}, {"LEDGER", "ledger"}, {"Env10", "env10"},
      {"EnvDL", "envdl"},   {"Half_Letter", "half_letter"},           {"a7", nullptr},
      {"a4 ", nullptr},     {"", nullptr},        {"letterx", nullptr},
  };
  for (const auto& c : cases) {
    const Paper* paper = find_paper(c.name);
    if (c.found == nullptr) {
      EXPECT_EQ(paper, nullptr) << c.name;
    } else {
      ASSERT_NE(paper, nullptr) << c.name;
      EXPECT_EQ(paper->name, c.found);
    }
  }
  // Statement is half letter by its American name.
  EXPECT_EQ(find_paper("statement")->words, find_paper("half_letter")->words);
}

TEST(Papers, PageWordsOfNamesIndicesAndCustomSizes) {
  const struct {
    const char* value;
    PageWords words;
  } good[] = {
      {"a4", {21, 0, 0}},          {"A4", {21, 0, 0}},       {"tabloid", {41, 0, 0}},
      {"a3", {255, 1169, 1654}},   {"Executive", {255, 725, 1050}},
      {"55", {55, 0, 0}},          {"0x15", {21, 0, 0}},     {"850x1100", {255, 850, 1100}},
      {"1x10922", {255, 1, 10922}},
  };
  for (const auto& c : good) {
    std::string error;
    EXPECT_EQ(read_page_words(c.value, error), std::optional<PageWords>(c.words)) << c.value << ": " << error;
  }
  const struct {
    const char* value;
    const char* error;
  } bad[] = {
      {"60", "60 is out of range (0 to 59)"},
      {"850x0", "the height in '850x0' must be a number of hundredths of an inch (1 to 10922)"},
      {"A44", "unknown page size 'A44'; did you mean a4? The sizes are the papers letter, legal, "
              "tabloid, ledger, executive, folio, half_letter, statement, a3, a4, a5, a6, b4, b5, "
              "env10, envdl, envc5 or envmonarch (in any case), an index 0 to 59, or WIDTHxHEIGHT "
              "in hundredths of an inch"},
  };
  for (const auto& c : bad) {
    std::string error;
    EXPECT_EQ(read_page_words(c.value, error), std::nullopt) << c.value;
    EXPECT_EQ(error, c.error) << c.value;
  }
}

// page= gives the same words as the paper's index or custom size by number.
TEST(Papers, PageFieldGivesThePapersWords) {
  const struct {
    const char* named;
    const char* same;
  } cases[] = {
      {"open_workstation page=A4 file=X", "open_workstation page=21 file=X"},
      {"open_workstation page=Legal port=interpreter", "open_workstation page=31 port=interpreter"},
      {"open_workstation page=a5 file=X", "open_workstation page=583x827 file=X"},
      {"open_workstation page=LEDGER", "open_workstation page=1700x1100"},
  };
  for (const auto& c : cases) {
    const ParsedScript named = parse_script(c.named);
    const ParsedScript same = parse_script(c.same);
    ASSERT_FALSE(named.error) << c.named << ": " << named.error->message;
    ASSERT_FALSE(same.error) << c.same;
    EXPECT_EQ(named.calls.at(0).int_in, same.calls.at(0).int_in) << c.named;
  }
}

TEST(Papers, TheTableForHelpListsEveryPaperWithinTheWidth) {
  const std::string table = paper_table("  ");
  for (const Paper& paper : papers()) {
    EXPECT_NE(table.find(std::string(paper.name) + " "), std::string::npos) << paper.name;
    EXPECT_NE(table.find(paper.size), std::string::npos) << paper.size;
  }
  std::size_t start = 0;
  for (std::size_t end = table.find('\n'); end != std::string::npos; end = table.find('\n', start)) {
    EXPECT_LE(end - start, 79u) << table.substr(start, end - start);
    EXPECT_EQ(table.substr(start, 2), "  ");
    start = end + 1;
  }
  EXPECT_EQ(start, table.size()) << "every line ends with a line feed";
}

}  // namespace
}  // namespace psdrv::script
