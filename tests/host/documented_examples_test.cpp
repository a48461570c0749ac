// What a new user copies from the README, the manual page and the page on
// the script language: the first script prints a page, and psdrv has nothing to warn of; the install
// commands build where the set-up script does.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

// The first indented block of docs/script.md, without its indent.
std::string script_page_script() {
  const std::string page = read_file(kSource / "docs" / "script.md");
  const std::size_t at = page.find("\n    ");
  if (at == std::string::npos) return {};
  std::string script;
  for (std::size_t line = at + 1; page.compare(line, 4, "    ") == 0;) {
    const std::size_t end = page.find('\n', line);
    script += page.substr(line + 4, end - line - 4) + "\n";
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
  for (const Case& c : {Case{"README.md", readme_script()}, Case{"psdrv.1", manual_page_script()},
                        Case{"script.md", script_page_script()}}) {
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

// The README's install commands build where ./scripts/run-example.sh
// builds, so that they work after it as they do on their own.
TEST_F(DocumentedExamples, TheInstallCommandsUseTheBuildOfTheSetUpScript) {
  const std::string readme = read_file(kSource / "README.md");
  const std::size_t section = readme.find("## Building and installing\n");
  ASSERT_NE(section, std::string::npos);
  const std::size_t block = readme.find("\n    cmake ", section);
  ASSERT_NE(block, std::string::npos);
  std::vector<std::string> commands;
  for (std::size_t line = block + 1; readme.compare(line, 4, "    ") == 0;) {
    const std::size_t end = readme.find('\n', line);
    commands.push_back(readme.substr(line + 4, end - line - 4));
    line = end + 1;
  }
  ASSERT_EQ(commands.size(), 3u);

  const std::string script = read_file(kSource / "scripts" / "run-example.sh");
  const std::string assignment = "build=\"$root/";
  const std::size_t at = script.find(assignment);
  ASSERT_NE(at, std::string::npos);
  const std::size_t from = at + assignment.size();
  const std::string build = script.substr(from, script.find('"', from) - from);
  ASSERT_EQ(build, "build/release");

  EXPECT_EQ(commands[0].rfind("cmake -S . -B " + build + " ", 0), 0u) << commands[0];
  EXPECT_EQ(commands[1], "cmake --build " + build);
  EXPECT_EQ(commands[2].rfind("sudo cmake --install " + build + " ", 0), 0u) << commands[2];
  // The settings of the script's build, so that the command reuses it.
  for (const char* setting : {"-G Ninja", "-DCMAKE_BUILD_TYPE=Release", "-DPSDRV_BUILD_TESTS=OFF"}) {
    EXPECT_NE(script.find(setting), std::string::npos) << setting;
    EXPECT_NE(commands[0].find(setting), std::string::npos) << setting;
  }
}

}  // namespace
}  // namespace psdrv::host
