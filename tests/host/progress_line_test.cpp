// The progress line of a long run: nothing in the first second, then the
// calls made of those counted and the pages, redrawn a few times a second,
// taken off the terminal before any other message and at the end; nothing
// at all without a terminal.
#include "progress_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "psdrv_fixture.h"

namespace psdrv::host {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr char kErase[] = "\r\x1b[K";

class ProgressLineTest : public ::testing::Test {
 protected:
  std::ostringstream terminal;
  Clock::time_point now{};
  ProgressLine line{terminal, [this] { return now; }};
};

TEST_F(ProgressLineTest, ShowsTheCallsAndPagesAfterTheFirstSecond) {
  line.start(true, 5000);
  line.update(10, 0);
  now += 999ms;
  line.update(900, 0);
  EXPECT_EQ(terminal.str(), "") << "a short run shows nothing";
  now += 1ms;
  line.update(1000, 1);
  EXPECT_EQ(terminal.str(), std::string(kErase) + "psdrv: 1000 of 5000 calls, 1 page");
  terminal.str("");
  now += 50ms;
  line.update(1050, 2);
  EXPECT_EQ(terminal.str(), "") << "redrawn a few times a second only";
  now += 50ms;
  line.update(1100, 2);
  EXPECT_EQ(terminal.str(), std::string(kErase) + "psdrv: 1100 of 5000 calls, 2 pages");
  terminal.str("");
  line.clear();
  EXPECT_EQ(terminal.str(), kErase);
  line.clear();
  EXPECT_EQ(terminal.str(), kErase) << "cleared once";
}

TEST_F(ProgressLineTest, WithoutATerminalNothingIsShown) {
  line.start(false, 5000);
  now += 10s;
  line.update(5000, 20);
  line.clear();
  EXPECT_EQ(terminal.str(), "");
}

TEST_F(ProgressLineTest, AnyOtherMessageTakesTheLineOffFirst) {
  ProgressGuard guard(terminal, line);
  std::ostream messages(&guard);
  line.start(true, 10);
  messages << "psdrv: before\n";
  now += 2s;
  line.update(3, 0);
  messages << "psdrv: warning: " << 42 << '\n' << std::flush;
  // The line comes back with the next call.
  line.update(4, 0);
  EXPECT_EQ(terminal.str(), std::string("psdrv: before\n") + kErase + "psdrv: 3 of 10 calls, 0 pages" +
                                kErase + "psdrv: warning: 42\n" + kErase +
                                "psdrv: 4 of 10 calls, 0 pages");
}

// Reads a pty's master side until every slave is closed.
class PtyReader {
 public:
  PtyReader() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    thread_ = std::thread([this] {
      char buffer[4096];
      for (;;) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 60000) <= 0) break;
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) break;  // EIO once no slave is open
        got_.append(buffer, static_cast<std::size_t>(n));
      }
    });
  }
  ~PtyReader() {
    finish();
    if (master_ >= 0) ::close(master_);
  }
  int slave() const { return slave_; }
  const std::string& finish() {
    if (slave_ >= 0) ::close(slave_);
    slave_ = -1;
    if (thread_.joinable()) thread_.join();
    return got_;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string got_;
  std::thread thread_;
};

using Progress = PsdrvBinary;

// A run that lasts: a serial printer that is there but never answers holds
// the open for its 3 seconds, and the calls after it show their progress.
TEST_F(Progress, ARunLongerThanASecondShowsItsProgressOnATerminalAndClearsIt) {
  const std::string fifo = (dir_ / "silent.fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string script = open_port_call(1);
  for (int i = 0; i < 200; ++i) script += kPage;
  script += kClose;
  const int calls = 1 + 3 * 200 + 1;
  const std::string shown = "psdrv: 1 of " + std::to_string(calls) + " calls, 0 pages";

  PtyReader pty;
  ASSERT_GE(pty.slave(), 0);
  RunOptions options;
  options.input = script;
  options.stderr_fd = pty.slave();
  options.time_bound = 60;
  const RunResult r = run({"--com", "1=" + fifo}, options);
  const std::string terminal = pty.finish();
  EXPECT_EQ(r.status, 1);
  const std::size_t at = terminal.find(std::string(kErase) + shown);
  ASSERT_NE(at, std::string::npos) << terminal;
  EXPECT_LT(terminal.find("psdrv: printer alert"), at) << "the alert came first";
  const std::size_t cleared = terminal.rfind(kErase);
  EXPECT_GT(cleared, at) << "the line is taken off at the end";
  EXPECT_NE(terminal.find("psdrv: an output failure switched the output off", cleared),
            std::string::npos)
      << terminal;

  // The same run without a terminal shows none.
  options.stderr_fd = -1;
  const RunResult plain = run({"--com", "1=" + fifo}, options);
  EXPECT_EQ(plain.status, 1);
  EXPECT_EQ(plain.err.find("calls,"), std::string::npos) << plain.err;
  EXPECT_EQ(plain.err.find('\x1b'), std::string::npos) << plain.err;
}

}  // namespace
}  // namespace psdrv::host
