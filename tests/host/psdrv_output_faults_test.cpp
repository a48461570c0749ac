// End-to-end runs of psdrv against outputs that fail or misbehave: an output
// that is one of the driver's own files, FIFOs with and without readers,
// pipes that close, a serial line that hangs up or holds the printer back
// with XOFF, devices that are not there or refuse to open, directories that
// are missing or cannot be written, full disks and ttys. Each checks the
// alert as the shipped PRTRERR.STR words it, the exit status and what
// reached the output. Each run has a time bound: a run that hangs is killed
// and fails its test instead of holding the suite.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "psdrv_fixture.h"

namespace psdrv::host {
namespace {

namespace fs = std::filesystem;

// Many pages: a document larger than any pipe holds.
std::string many_pages(int pages) {
  std::string script;
  for (int i = 0; i < pages; ++i) script += kPage;
  return script;
}

// Reads from fd until it is closed, or until limit bytes have come (then
// stops reading and closes it, as `head -c` does).
class Reader {
 public:
  explicit Reader(int fd, std::size_t limit = std::string::npos) : fd_(fd) {
    thread_ = std::thread([this, limit] {
      while (got_.size() < limit) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 30000) <= 0) break;
        char buffer[4096];
        const std::size_t want = std::min(sizeof buffer, limit - got_.size());
        const ssize_t n = ::read(fd_, buffer, want);
        if (n <= 0) break;
        got_.append(buffer, static_cast<std::size_t>(n));
      }
      ::close(fd_);
    });
  }
  ~Reader() {
    if (thread_.joinable()) thread_.join();
  }
  const std::string& finish() {
    if (thread_.joinable()) thread_.join();
    return got_;
  }

 private:
  int fd_;
  std::string got_;
  std::thread thread_;
};

// The test setting of the Linux clock: its seconds run this many times as
// fast, so that a printer's wait of 30 (or 3) seconds lasts about one.
RunOptions with_clock_rate(int rate) {
  RunOptions options;
  options.environment = {{"PSDRV_TEST_CLOCK_RATE", std::to_string(rate)}};
  return options;
}

class OutputFaults : public PsdrvBinary {
 protected:
  OutputFaults() { signal(SIGPIPE, SIG_IGN); }  // the test's own pipes

  // The document a script writes to a plain file, for comparison.
  std::string document_of(const std::string& body, int status = 0) {
    const RunResult r = run({}, open_file_call("REF.PS") + body);
    EXPECT_EQ(r.status, status) << r.err;
    const std::string text = read_file(dir_ / "REF.PS");
    fs::remove(dir_ / "REF.PS");
    return text;
  }

  fs::path make_fifo(const std::string& name) {
    const fs::path path = dir_ / name;
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    return path;
  }
};

// The alert of error string N shows once, with its text from the shipped
// file.
void expect_one_alert(const RunResult& r, int number) {
  const std::string lines = shipped_alert_lines(number);
  const std::size_t at = r.err.find("psdrv: printer alert (icon 3):\n" + lines);
  EXPECT_NE(at, std::string::npos) << "alert " << number << ":\n" << lines << "in:\n" << r.err;
  if (at != std::string::npos) {
    EXPECT_EQ(r.err.find("psdrv: printer alert", at + 1), std::string::npos) << r.err;
  }
}

// --- The output is one of the driver's own files ---

struct OwnFileCase {
  const char* label;
  const char* output;  // the DOS name of the output
  const char* file;    // the driver file it reaches
  const char* link;    // a link of that name in the run's directory, or null
  bool hard_link;
};

TEST_F(OutputFaults, AnOutputThatIsADriverFileCannotBeOpenedAndTheFileStaysAsItWas) {
  const OwnFileCase cases[] = {
      {"preamble 2", "C:\\PS2.PRE", "ps2.pre", nullptr, false},
      {"preamble 1, other case", "c:\\Ps1.Pre", "ps1.pre", nullptr, false},
      {"error strings", "C:\\PRTRERR.STR", "PRTRERR.STR", nullptr, false},
      {"configuration", "C:\\POSTSCPT.CNF", "POSTSCPT.CNF", nullptr, false},
      {"symbolic link", "LINK.PS", "ps2.pre", "LINK.PS", false},
      {"hard link", "HARD.PS", "ps2.pre", "HARD.PS", true},
  };
  const fs::path drv = copy_driver_dir();
  for (const OwnFileCase& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.link != nullptr) {
      if (c.hard_link) {
        fs::create_hard_link(drv / c.file, dir_ / c.link);
      } else {
        fs::create_symlink(drv / c.file, dir_ / c.link);
      }
    }
    const std::string before = read_file(drv / c.file);
    RunOptions options;
    options.input = open_file_call(c.output) + kPage + kClose;
    options.time_bound = 5;  // copied into itself, the preamble grows by 100 MB a second
    const RunResult r = run({"--driver-dir", drv.string()}, options);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("The output file cannot be opened"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(drv / c.file), before);
  }
}

TEST_F(OutputFaults, TheStandardOutputAsADriverFileIsNoConsole) {
  const fs::path drv = copy_driver_dir();
  const std::string before = read_file(drv / "ps2.pre");
  const int fd = ::open((drv / "ps2.pre").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  RunOptions options;
  options.input = open_file_call("CON") + kPage + kClose;
  options.stdout_fd = fd;
  options.time_bound = 5;
  const RunResult r = run({"--driver-dir", drv.string()}, options);
  ::close(fd);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(read_file(drv / "ps2.pre"), before);
}

TEST_F(OutputFaults, APortDeviceThatIsADriverFileIsAUsageError) {
  const fs::path drv = copy_driver_dir();
  const std::string before = read_file(drv / "ps2.pre");
  for (const char* option : {"--lpt", "--com"}) {
    const RunResult r = run({"--driver-dir", drv.string(), option, "1=" + (drv / "ps2.pre").string()},
                            open_port_call(2) + kPage + kClose);
    EXPECT_EQ(r.status, 2) << option << r.err;
    EXPECT_NE(r.err.find("driver's own files"), std::string::npos) << r.err;
  }
  EXPECT_EQ(read_file(drv / "ps2.pre"), before);
}

// --- Disks and directories ---

TEST_F(OutputFaults, AFullDiskSwitchesTheOutputOffAndKeepsWhatWasWritten) {
  const std::string expected = document_of(many_pages(20) + kClose);
  ASSERT_GT(expected.size(), 20000u);
  // /dev/full takes nothing.
  {
    RunOptions options;
    options.input = open_file_call("/dev/full") + many_pages(20) + kClose;
    options.time_bound = 20;
    const RunResult r = run({}, options);
    EXPECT_EQ(r.status, 1) << r.err;
    expect_one_alert(r, 9);
  }
  // A disk that fills in the middle of a block: every byte before that
  // stays in the file, the part of the block that fitted included.
  {
    RunOptions options;
    options.input = open_file_call("FULL.PS") + many_pages(20) + kClose;
    options.time_bound = 20;
    options.file_size_limit = 5000;
    const RunResult r = run({}, options);
    EXPECT_EQ(r.status, 1) << r.err;
    expect_one_alert(r, 9);
    EXPECT_EQ(read_file(dir_ / "FULL.PS"), expected.substr(0, 5000));
  }
}

TEST_F(OutputFaults, AnOutputInADirectoryThatIsMissingOrCannotBeWrittenCannotBeOpened) {
  fs::create_directory(dir_ / "RO");
  fs::permissions(dir_ / "RO", fs::perms::owner_read | fs::perms::owner_exec);
  std::vector<std::string> names = {"NODIR/OUT.PS", "NODIR\\OUT.PS", "/proc/OUT.PS"};
  // Root writes into any directory of its own.
  if (geteuid() != 0) names.push_back("RO/OUT.PS");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    RunOptions options;
    options.input = open_file_call(name) + kPage + kClose;
    options.time_bound = 20;
    const RunResult r = run({"--replies"}, options);
    EXPECT_EQ(r.status, 1) << r.err;
    expect_one_alert(r, 8);
    EXPECT_EQ(r.out.rfind("reply 1 result=0 handle=0 ", 0), 0u) << r.out;
    EXPECT_FALSE(fs::exists(dir_ / "NODIR"));
    EXPECT_FALSE(fs::exists(dir_ / "RO" / "OUT.PS"));
  }
}

TEST_F(OutputFaults, AnOutputDeviceThatRefusesToOpenCannotBeOpened) {
  fs::create_directory(dir_ / "adir");
  struct Case {
    const char* dos_name;
    std::vector<std::string> options;
  };
  const Case cases[] = {
      {"LPT1", {"--lpt", "1=" + (dir_ / "gone" / "lp0").string()}},
      {"PRN", {"--lpt", "1=" + (dir_ / "gone" / "lp0").string()}},
      {"COM2", {"--com", "2=" + (dir_ / "gone" / "ttyS1").string()}},
      {"COM1", {"--com", "1=" + (dir_ / "adir").string()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos_name);
    RunOptions options;
    options.input = open_file_call(c.dos_name) + kPage + kClose;
    options.time_bound = 20;
    const RunResult r = run(c.options, options);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 1) << r.err;
    expect_one_alert(r, 8);
  }
  EXPECT_FALSE(fs::exists(dir_ / "gone"));
}

// --- FIFOs and pipes ---

TEST_F(OutputFaults, AFifoWithoutReaderIsAnOutputThatCannotBeOpened) {
  make_fifo("out.fifo");
  RunOptions options;
  options.input = open_file_call("out.fifo") + kPage + kClose;
  options.time_bound = 20;
  const RunResult r = run({}, options);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("The output file cannot be opened"), std::string::npos) << r.err;
}

TEST_F(OutputFaults, AFifoReadToTheEndGetsTheWholeDocument) {
  const std::string expected = document_of(many_pages(3) + kClose);
  const fs::path fifo = make_fifo("out.fifo");
  Reader reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  RunOptions options;
  options.input = open_file_call("out.fifo") + many_pages(3) + kClose;
  options.time_bound = 20;
  const RunResult r = run({}, options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(reader.finish(), expected);
}

TEST_F(OutputFaults, AFifoWhoseReaderLeavesIsAnOutputThatCannotBeWritten) {
  const fs::path fifo = make_fifo("out.fifo");
  Reader reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), 100);
  RunOptions options;
  options.input = open_file_call("out.fifo") + many_pages(2000) + kClose;
  options.time_bound = 30;
  const RunResult r = run({}, options);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("The output file cannot be written"), std::string::npos) << r.err;
  EXPECT_EQ(reader.finish().size(), 100u);
}

TEST_F(OutputFaults, TheConsoleIntoAPipeThatClosesEndsWithStatusOne) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  Reader head(fds[0], 100);
  RunOptions options;
  options.input = open_file_call("CON") + many_pages(2000) + kClose;
  options.stdout_fd = fds[1];
  options.time_bound = 30;
  const RunResult r = run({}, options);
  ::close(fds[1]);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 1) << "not killed by SIGPIPE: " << r.err;
  EXPECT_NE(r.err.find("The output file cannot be written"), std::string::npos) << r.err;
  EXPECT_EQ(head.finish().size(), 100u);
}

TEST_F(OutputFaults, RepliesIntoAClosedPipeEndTheRunWithStatusOne) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  ::close(fds[0]);
  RunOptions options;
  options.input = open_file_call("OUT.PS") + kPage + kClose;
  options.stdout_fd = fds[1];
  options.time_bound = 20;
  const RunResult r = run({"--replies"}, options);
  ::close(fds[1]);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("cannot write the standard output: Broken pipe; the run stopped at line 1\n"),
            std::string::npos)
      << r.err;
  // The run stopped after the first call; its document was still delivered.
  EXPECT_EQ(read_file(dir_ / "OUT.PS").rfind("%!PS-Adobe-1.0", 0), 0u);
}

TEST_F(OutputFaults, AParallelFifoWhoseReaderLeavesAlertsAndEndsWithStatusOne) {
  const fs::path fifo = make_fifo("lp.fifo");
  Reader reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), 100);
  // The printer is given its 30 seconds, on a clock 30 times as fast. The
  // document is larger than the pipe holds, so that psdrv cannot have
  // written all of it before the reader leaves, however late that is.
  RunOptions options = with_clock_rate(30);
  options.input = open_port_call(2) + many_pages(200) + kClose;
  options.time_bound = 20;
  const RunResult r = run({"--lpt", "1=" + fifo.string()}, options);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 1) << "not killed by SIGPIPE: " << r.err;
  EXPECT_NE(r.err.find("The printer is not responding"), std::string::npos) << r.err;
}

TEST_F(OutputFaults, ASerialFifoIsWrittenAndNeverReadBack) {
  const std::string expected = document_of(many_pages(2) + kClose);
  const fs::path fifo = make_fifo("com.fifo");
  Reader reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  RunOptions options;
  options.input = open_port_call(1) + many_pages(2) + kClose;
  options.time_bound = 60;
  const RunResult r = run({"--com", "1=" + fifo.string()}, options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(reader.finish(), expected) << "the flow-control poll must not eat the document";
}

// --- Serial lines: a pty stands for the printer's cable ---

class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(master_, 0);
    EXPECT_EQ(grantpt(master_), 0);
    EXPECT_EQ(unlockpt(master_), 0);
    const char* name = ptsname(master_);
    if (name != nullptr) slave_ = name;
  }
  ~Pty() {
    if (master_ >= 0) ::close(master_);
  }
  // Hands the master to a reader, which closes it when done.
  int take_master() {
    const int fd = master_;
    master_ = -1;
    return fd;
  }
  const std::string& slave() const { return slave_; }

 private:
  int master_ = -1;
  std::string slave_;
};

TEST_F(OutputFaults, ASerialLineThatHangsUpAlertsAndSwitchesTheOutputOff) {
  Pty pty;
  Reader printer(pty.take_master(), 300);  // takes 300 bytes, then hangs up
  RunOptions options = with_clock_rate(3);  // its 3 seconds last one
  options.input = open_port_call(1) + many_pages(20) + kClose;
  options.time_bound = 40;
  const RunResult r = run({"--com", "1=" + pty.slave()}, options);
  EXPECT_FALSE(r.timed_out) << "retried for ever";
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("The printer is not responding"), std::string::npos) << r.err;
  EXPECT_EQ(printer.finish().rfind("%!PS-Adobe-1.0", 0), 0u);
}

TEST_F(OutputFaults, ASerialPrinterThatSendsXoffIsWaitedForUntilItsXon) {
  const std::string expected = document_of(many_pages(3) + kClose);
  Pty pty;
  const int master = pty.take_master();
  std::string got;
  std::size_t at_xoff = 0;
  std::size_t after_pause = 0;
  std::thread printer([&] {
    auto take = [&](int timeout_ms) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, timeout_ms) <= 0) return false;
      char buffer[4096];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) return false;
      got.append(buffer, static_cast<std::size_t>(n));
      return true;
    };
    while (got.size() < 2000 && take(30000)) {
    }
    const char xoff = 0x13;
    const char xon = 0x11;
    if (::write(master, &xoff, 1) != 1) return;
    // What was on its way when the printer said XOFF; then nothing more.
    while (take(300)) {
    }
    at_xoff = got.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    while (take(0)) {
    }
    after_pause = got.size();
    if (::write(master, &xon, 1) != 1) return;
    while (take(30000)) {
    }
    ::close(master);
  });
  RunOptions options;
  options.input = open_port_call(1) + many_pages(3) + kClose;
  options.time_bound = 60;
  const RunResult r = run({"--com", "1=" + pty.slave()}, options);
  printer.join();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "") << "no alert: a printer that holds the line back is waited for";
  EXPECT_GE(at_xoff, 2000u);
  EXPECT_EQ(after_pause, at_xoff) << "bytes sent after XOFF";
  EXPECT_GE(r.wall_seconds, 1.5);
  EXPECT_EQ(got, expected) << "the whole document, each byte once";
}

TEST_F(OutputFaults, TheDosNameComnSendsTheDocumentUnchangedThroughARawTty) {
  const std::string expected = document_of(kPage + kClose);
  Pty pty;
  Reader printer(pty.take_master());
  RunOptions options;
  options.input = open_file_call("COM1") + kPage + kClose;
  options.time_bound = 30;
  const RunResult r = run({"--com", "1=" + pty.slave()}, options);
  EXPECT_EQ(r.status, 0) << r.err;
  // The far end is closed once the run has ended and the slave is gone.
  EXPECT_EQ(printer.finish(), expected) << "no CR added before the LF";
}

// --- Devices that are not there or do not answer ---

// A FIFO that no program reads is a printer that is there but does not
// answer: the driver waits for it, and lets the processor go between tries.
// Each wait keeps its length in the clock's seconds; the clock runs sped up
// so that it lasts one and a half or two seconds, long enough to tell a
// sleeping wait from a busy one, and the time bound is shorter than the
// parallel port's real 30.
TEST_F(OutputFaults, WaitingForADeviceThatDoesNotAnswerSleepsBetweenTries) {
  struct Case {
    const char* option;
    int port;
    int clock_rate;
    double at_least;  // seconds of the clock: the wait keeps its timing
  };
  const Case cases[] = {{"--com", 1, 2, 2.0}, {"--lpt", 2, 15, 28.0}};
  const fs::path fifo = make_fifo("silent.fifo");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    RunOptions options = with_clock_rate(c.clock_rate);
    options.input = open_port_call(c.port) + kPage + kClose;
    options.time_bound = 15;
    const RunResult r = run({c.option, "1=" + fifo.string()}, options);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 1) << r.err;
    expect_one_alert(r, 0);
    EXPECT_GE(r.wall_seconds, c.at_least / c.clock_rate);
    EXPECT_LT(r.cpu_seconds, 0.1 * r.wall_seconds + 0.5) << "busy waiting";
  }
}

// A port whose device is not there is no busy printer: the open fails at
// once with the alert that the output cannot be opened (the alert of a
// printer that does not answer comes only after its wait), and the reason
// follows it.
TEST_F(OutputFaults, APortWhoseDeviceIsNotThereFailsTheOpenAtOnce) {
  struct Case {
    const char* option;
    int port;
  };
  const fs::path missing = dir_ / "nonexistent";
  for (const Case& c : {Case{"--com", 1}, Case{"--lpt", 2}}) {
    SCOPED_TRACE(c.option);
    RunOptions options;
    options.input = open_port_call(c.port) + kPage + kClose;
    options.time_bound = 60;
    const RunResult r = run({"--replies", c.option, "1=" + missing.string()}, options);
    EXPECT_EQ(r.status, 1) << r.err;
    expect_one_alert(r, 8);
    EXPECT_EQ(r.out.rfind("reply 1 result=0 handle=0 ", 0), 0u) << r.out;
    EXPECT_NE(r.err.find("psdrv: " + missing.string() + ": No such file or directory\n"),
              std::string::npos)
        << r.err;
  }
}

// After the alert of an output that cannot be opened or written, psdrv
// names the output's host path and the system's reason.
TEST_F(OutputFaults, TheAlertOfAFailedOutputIsFollowedByThePathAndTheReason) {
  const fs::path drv = copy_driver_dir();
  make_fifo("out.fifo");
  struct Case {
    const char* label;
    std::string open;
    std::vector<std::string> options;
    int alert;
    std::string reason;  // the line after the alert
  };
  const Case cases[] = {
      {"missing directory", open_file_call("nodir/OUT.PS"), {}, 8,
       "nodir/OUT.PS: No such file or directory"},
      {"backslashes", open_file_call("nodir\\OUT.PS"), {}, 8,
       "nodir/OUT.PS: No such file or directory"},
      {"full disk", open_file_call("/dev/full"), {}, 9, "/dev/full: No space left on device"},
      {"drive not mapped", open_file_call("E:\\OUT.PS"), {}, 8, "E:\\OUT.PS: drive E is not mapped"},
      {"a FIFO without reader", open_file_call("out.fifo"), {}, 8,
       "out.fifo: it is a FIFO that no program reads"},
      {"a driver file", open_file_call("C:\\PS2.PRE"), {"--driver-dir", drv.string()}, 8,
       (drv / "ps2.pre").string() + ": it is a file the driver reads or has read in this run"},
      {"a DOS device name", open_file_call("LPT1"),
       {"--lpt", "1=" + (dir_ / "gone" / "lp0").string()}, 8,
       (dir_ / "gone" / "lp0").string() + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    RunOptions options;
    options.input = c.open + kPage + kClose;
    options.time_bound = 20;
    const RunResult r = run(c.options, options);
    EXPECT_EQ(r.status, 1) << r.err;
    expect_one_alert(r, c.alert);
    const std::size_t alert = r.err.find("psdrv: printer alert");
    const std::size_t reason = r.err.find("\npsdrv: " + c.reason + "\n");
    EXPECT_NE(reason, std::string::npos) << r.err;
    EXPECT_LT(alert, reason) << "the reason follows the alert:\n" << r.err;
  }
}

// --- Regular files standing for ports ---

TEST_F(OutputFaults, ARegularFileAsAPortStartsEmpty) {
  const std::string expected = document_of(kPage + kClose);
  for (const char* option : {"--lpt", "--com"}) {
    SCOPED_TRACE(option);
    const fs::path device = dir_ / "printer.out";
    write_file(device, std::string(90000, 'X'));
    const int port = std::string(option) == "--lpt" ? 2 : 1;
    RunOptions options;
    options.input = open_port_call(port) + kPage + kClose;
    options.time_bound = 60;
    const RunResult r = run({option, "1=" + device.string()}, options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(device), expected);
  }
}

// --- Standard output ---

TEST_F(OutputFaults, AStandardOutputThatCannotBeWrittenIsStatusOne) {
  const std::vector<std::vector<std::string>> runs = {
      {"--help"}, {"--list-calls"}, {"--replies"}};
  for (const std::vector<std::string>& args : runs) {
    SCOPED_TRACE(args[0]);
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    RunOptions options;
    options.input = "0\n0\n";
    options.stdout_fd = full;
    options.time_bound = 20;
    const RunResult r = run(args, options);
    ::close(full);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("cannot write the standard output"), std::string::npos) << r.err;
  }
}

// --- A script that ends with the document open ---

TEST_F(OutputFaults, AScriptEndingWithTheWorkstationOpenDeliversEveryByteAndSaysSo) {
  const std::string closed = document_of(kPage + kClose);
  const RunResult r = run({}, open_file_call("NOCLOSE.PS") + kPage);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("the workstation open"), std::string::npos) << r.err;
  const std::string open = read_file(dir_ / "NOCLOSE.PS");
  ASSERT_LT(open.size(), closed.size());
  EXPECT_EQ(closed.substr(0, open.size()), open);
  // All that the close would have added is the trailer.
  EXPECT_EQ(closed.substr(open.size()).rfind(with_crlf("svobj restore gr end grestore\n%%Trailer\n"), 0),
            0u)
      << closed.substr(open.size());
}

TEST_F(OutputFaults, AnOpenOverAnOpenDocumentDeliversTheFirst) {
  const std::string first = document_of(kPage, 1);  // left open: delivered all the same
  const RunResult r = run({}, open_file_call("FIRST.PS") + kPage + open_file_call("SECOND.PS") +
                                  kPage + kClose);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir_ / "FIRST.PS"), first);
}

}  // namespace
}  // namespace psdrv::host
