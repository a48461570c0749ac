// How psdrv reads its script: twice, a first time to check it whole and a
// second to make the calls; standard input and pipes through a copy in a
// temporary file.
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "psdrv_fixture.h"

namespace psdrv::host {
namespace {

namespace fs = std::filesystem;

// A document of many pages, its script longer than psdrv's read blocks.
std::string long_script() {
  std::string script = open_file_call("OUT.PS");
  for (int page = 0; page < 40; ++page) {
    for (int line = 0; line < 100; ++line) {
      script += "polyline pts=" + std::to_string(100 + line) + "," + std::to_string(200 + page);
      for (int k = 0; k < 20; ++k) script += "," + std::to_string(300 + 7 * k) + "," + std::to_string(400 + line);
      script += '\n';
    }
    script += kPage;
  }
  return script + kClose;
}

class ScriptReading : public PsdrvBinary {};

TEST_F(ScriptReading, AFaultOnTheLastLineOfStandardInputMakesNoCall) {
  const std::string script = long_script();
  const RunResult r = run({"-"}, script + "bogus_call\n");
  EXPECT_EQ(r.status, 2);
  const std::size_t lines = split_lines(script).size();
  EXPECT_NE(r.err.find("<stdin>:" + std::to_string(lines + 1) + ": unknown call 'bogus_call'"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "OUT.PS")) << "no call was made";
}

TEST_F(ScriptReading, StandardInputAndAPipeGiveTheDocumentOfAFile) {
  const std::string script = long_script();
  write_file(dir_ / "doc.calls", script);
  ASSERT_EQ(run({"doc.calls"}).status, 0);
  const std::string from_file = read_file(dir_ / "OUT.PS");
  ASSERT_GT(from_file.size(), 100000u);

  fs::remove(dir_ / "OUT.PS");
  const RunResult from_stdin = run({"-"}, script);
  EXPECT_EQ(from_stdin.status, 0) << from_stdin.err;
  EXPECT_EQ(read_file(dir_ / "OUT.PS"), from_file);

  // A FIFO cannot be read twice: psdrv copies it as it copies standard input.
  fs::remove(dir_ / "OUT.PS");
  const fs::path fifo = dir_ / "pipe.calls";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << script; });
  const RunResult from_pipe = run({fifo.string()});
  writer.join();
  EXPECT_EQ(from_pipe.status, 0) << from_pipe.err;
  EXPECT_EQ(read_file(dir_ / "OUT.PS"), from_file);
}

TEST_F(ScriptReading, StandardInputNeedsATemporaryFile) {
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before != nullptr ? before : "";
  setenv("TMPDIR", (dir_ / "missing").c_str(), 1);
  const RunResult r = run({"-"}, long_script());
  if (before != nullptr) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot copy the script from standard input to a temporary file in"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "OUT.PS"));
}

}  // namespace
}  // namespace psdrv::host
