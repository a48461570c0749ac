// The first script of the README and of the manual page, as a new user
// copies it: it prints a page, and psdrv has nothing to warn of.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "psdrv_fixture.h"

namespace psdrv::host {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = PSDRV_SOURCE_DIR;

// The README's first script: the indented block that follows the synopsis,
// without its indent.
std::string readme_script() {
  const std::string readme = read_file(kSource / "README.md");
  std::size_t at = readme.find("    psdrv [OPTIONS] [SCRIPT]\n");
  if (at == std::string::npos) return {};
  at = readme.find("\n    ", readme.find("\n\n", at) + 1);
  std::string script;
  for (std::size_t line = at + 1; readme.compare(line, 4, "    ") == 0;) {
    const std::size_t end = readme.find('\n', line);
    script += readme.substr(line + 4, end - line - 4) + "\n";
    line = end + 1;
  }
  return script;
}

// The manual page's first script: the .nf block of its call scripts.
std::string manual_page_script() {
  const std::string page = read_file(kSource / "docs" / "psdrv.1");
  const std::size_t section = page.find(".SH CALL SCRIPTS");
  if (section == std::string::npos) return {};
  const std::size_t begin = page.find(".nf\n", section) + 4;
  return page.substr(begin, page.find(".fi\n", begin) - begin);
}

using DocumentedExamples = PsdrvBinary;

TEST_F(DocumentedExamples, TheFirstScriptPrintsAPageWithoutAWarning) {
  struct Case {
    const char* where;
    std::string script;
  };
  for (const Case& c : {Case{"README.md", readme_script()}, Case{"psdrv.1", manual_page_script()}}) {
    SCOPED_TRACE(c.where);
    ASSERT_NE(c.script.find("open_workstation"), std::string::npos) << c.script;
    ASSERT_NE(c.script.find("close_workstation"), std::string::npos) << c.script;
    fs::remove(dir_ / "OUT.PS");
    const RunResult r = run({}, c.script);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string document = read_file(dir_ / "OUT.PS");
    EXPECT_NE(document.find("\r\n%%Pages: 1 \r\n"), std::string::npos) << c.script;
    EXPECT_NE(document.find("showpage"), std::string::npos);
  }
}

}  // namespace
}  // namespace psdrv::host
