// End-to-end runs of psdrv that the user interrupts: SIGINT, SIGTERM and
// SIGHUP stop the calls, the open document is closed with its trailer, and
// psdrv says where it stopped and ends with 128 and the signal's number.
// An interrupt ends every wait at once (a printer that takes nothing, a
// command that does not read, an interpreter job that never ends); a
// second signal ends psdrv at once.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>

#include "psdrv_fixture.h"
#include "support/process.h"

namespace psdrv::host {
namespace {

namespace fs = std::filesystem;

// A script of many pages, which takes a while to run.
std::string many_pages(const std::string& open, int pages) {
  std::string script = open;
  for (int i = 0; i < pages; ++i) script += kPage;
  return script + kClose;
}

// The line psdrv names in its message, 0 when there is none.
int interrupted_line(const std::string& err, const std::string& tail) {
  std::smatch match;
  const std::regex line("psdrv: interrupted at <stdin>:([0-9]+)" + tail + "\n");
  return std::regex_search(err, match, line) ? std::stoi(match[1]) : 0;
}

class Interrupt : public PsdrvBinary {
 protected:
  ~Interrupt() override {
    // A command left running by a test that failed, or by psdrv's second
    // signal, is ended here.
    if (fs::exists(dir_ / "cmd.pid")) {
      const std::string pid = read_file(dir_ / "cmd.pid");
      if (!pid.empty()) kill(static_cast<pid_t>(std::stol(pid)), SIGKILL);
    }
  }
};

TEST_F(Interrupt, EachSignalClosesTheDocumentWithItsTrailer) {
  const std::string script = many_pages(open_file_call("OUT.PS"), 40000);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    fs::remove(dir_ / "OUT.PS");
    RunOptions options;
    options.input = script;
    options.signal = signal_number;
    options.signal_when = [this](pid_t) {
      std::error_code error;
      return fs::file_size(dir_ / "OUT.PS", error) > 100000 && !error;
    };
    const RunResult r = run({}, options);
    EXPECT_EQ(r.status, 128 + signal_number) << r.err;
    const int line = interrupted_line(r.err, "; the document holds the pages before it");
    EXPECT_GT(line, 1) << r.err;
    EXPECT_LT(line, 3 * 40000) << "it stopped before the end";

    // The document ends with its trailer and prints without an error.
    const std::string document = read_file(dir_ / "OUT.PS");
    EXPECT_NE(document.find("%%Trailer\r\n%%Pages: "), std::string::npos);
    EXPECT_TRUE(document.ends_with("%%EOF\r\n\x04")) << document.substr(document.size() - 100);
    const test::ProcessResult gs = test::run_process(
        {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", (dir_ / "OUT.PS").string()},
        120);
    EXPECT_EQ(gs.exit_status, 0) << gs.output;
    EXPECT_EQ(gs.output.find("Error"), std::string::npos) << gs.output;
  }
}

// A command that reads nothing holds a printer wait; the interrupt ends
// the wait, the command gets its few seconds and is then ended with its
// process group, saying so, and psdrv stops.
TEST_F(Interrupt, AWaitForACommandThatDoesNotReadEndsAtOnce) {
  RunOptions options;
  options.input = many_pages(open_port_call(2), 400);  // more than a pipe holds
  options.signal = SIGTERM;
  options.signal_when = [](pid_t psdrv) { return !children_named(psdrv, "sleep").empty(); };
  options.time_bound = 25;  // less than the printer's 30 seconds
  const RunResult r = run({"--lpt", "1=|echo $$ > cmd.pid; exec sleep 1000"}, options);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 128 + SIGTERM) << r.err;
  EXPECT_NE(r.err.find("psdrv: LPT1: the command 'echo $$ > cmd.pid; exec sleep 1000' stopped "
                       "reading its input before the end of the output and did not end within 5 "
                       "seconds after its input was closed; psdrv ended it and its process group\n"),
            std::string::npos)
      << r.err;
  EXPECT_GT(interrupted_line(r.err, "; the output had been switched off \\(see above\\)"), 0)
      << r.err;
  EXPECT_EQ(r.err.find("printer alert"), std::string::npos) << "no alert after the interrupt\n"
                                                             << r.err;
  ASSERT_TRUE(fs::exists(dir_ / "cmd.pid"));
  EXPECT_FALSE(process_runs(static_cast<pid_t>(std::stol(read_file(dir_ / "cmd.pid")))));
}

// A command that has the whole document but does not end: after a few
// seconds psdrv says which command it waits for, and an interrupt ends the
// wait and the command at once.
TEST_F(Interrupt, AWaitForACommandThatDoesNotEndSaysSoAndEndsAtTheInterrupt) {
  RunOptions options;
  options.input = open_port_call(2) + kPage + kClose;
  options.signal = SIGINT;
  options.signal_when = [this](pid_t) {
    return read_file(io_ / "stderr").find("waiting for the command") != std::string::npos;
  };
  options.time_bound = 25;
  const std::string command = "cat > /dev/null; echo $$ > cmd.pid; exec sleep 1000";
  const RunResult r = run({"--lpt", "1=|" + command}, options);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 128 + SIGINT) << r.err;
  EXPECT_NE(r.err.find("psdrv: LPT1: waiting for the command '" + command +
                       "' to end (its input is closed; an interrupt ends it)\n"
                       "psdrv: LPT1: the command '" + command +
                       "' did not end within 5 seconds after its input was closed; psdrv ended it "
                       "and its process group\n"),
            std::string::npos)
      << r.err;
  // The script's own close was the call in hand.
  EXPECT_EQ(interrupted_line(r.err, ""), 5) << r.err;
  ASSERT_TRUE(fs::exists(dir_ / "cmd.pid"));
  EXPECT_FALSE(process_runs(static_cast<pid_t>(std::stol(read_file(dir_ / "cmd.pid")))));
}

// A second signal, while psdrv waits for a command to end, ends it at once.
TEST_F(Interrupt, ASecondSignalEndsPsdrvAtOnce) {
  RunOptions options;
  options.input = many_pages(open_port_call(2), 400);
  options.signal = SIGINT;
  options.signal_when = [](pid_t psdrv) { return !children_named(psdrv, "sleep").empty(); };
  const auto first = std::chrono::steady_clock::now();
  options.again_when = [first](pid_t) {
    return std::chrono::steady_clock::now() - first > std::chrono::milliseconds(500);
  };
  options.time_bound = 25;
  const RunResult r = run({"--lpt", "1=|echo $$ > cmd.pid; exec sleep 1000"}, options);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 128 + SIGINT) << r.err;
  EXPECT_EQ(r.err.find("psdrv: interrupted at"), std::string::npos) << "it ended at once\n"
                                                                    << r.err;
}

}  // namespace
}  // namespace psdrv::host
