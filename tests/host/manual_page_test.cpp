// The manual page and psdrv agree on the options: every option of --help is
// documented in docs/psdrv.1, and the page documents none that psdrv lacks.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "options.h"
#include "papers.h"

namespace psdrv::host {
namespace {

// The long options ("--name") that a text mentions.
std::set<std::string> long_options(const std::string& text) {
  std::set<std::string> found;
  for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at + 2)) {
    std::size_t end = at + 2;
    while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) != 0 ||
                                 text[end] == '-')) {
      ++end;
    }
    if (end > at + 2) found.insert(text.substr(at, end - at));
    at = end - 2;
  }
  return found;
}

// The page as it reads: roff writes a hyphen as \-.
std::string manual_page_text() {
  std::ifstream in(PSDRV_SOURCE_DIR "/docs/psdrv.1");
  std::string roff((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text;
  for (std::size_t i = 0; i < roff.size(); ++i) {
    if (roff[i] == '\\' && i + 1 < roff.size() && roff[i + 1] == '-') continue;
    text += roff[i];
  }
  return text;
}

TEST(ManualPage, DocumentsExactlyTheOptionsOfPsdrv) {
  const std::string page = manual_page_text();
  ASSERT_FALSE(page.empty());
  const std::set<std::string> in_help = long_options(usage_text("DIR"));
  const std::set<std::string> in_page = long_options(page);
  EXPECT_GE(in_help.size(), 9u);
  for (const std::string& option : in_help) EXPECT_EQ(in_page.count(option), 1u) << option;
  // "--option" itself stands for the --option=value form.
  for (const std::string& option : in_page) {
    if (option != "--option") {
      EXPECT_EQ(in_help.count(option), 1u) << option;
    }
  }
}

// The page names every paper of page= with its size, as --help does.
TEST(ManualPage, NamesEveryPaperWithItsSize) {
  const std::string page = manual_page_text();
  for (const script::Paper& paper : script::papers()) {
    EXPECT_NE(page.find(".B " + std::string(paper.name) + "\n"), std::string::npos) << paper.name;
    EXPECT_NE(page.find("(" + std::string(paper.size) + ")"), std::string::npos) << paper.size;
  }
}

// The page's header names the version that psdrv --version shows.
TEST(ManualPage, NamesTheVersionOfPsdrv) {
  const std::string page = manual_page_text();
  const std::string th = page.substr(0, page.find('\n'));
  EXPECT_NE(th.find(std::string("\"psdrv ") + kPsdrvVersion + "\""), std::string::npos) << th;
}

}  // namespace
}  // namespace psdrv::host
