// Ports whose bytes are piped into a command (the host's --lpt N='|COMMAND'):
// the command gets every byte, starts with the first and ends when the host
// ends the document, and its failures (a status other than 0, input it
// stopped reading) are reported with the reason. The children are started
// as psdrv starts them, with SIGPIPE back at its default.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/linux/child_process.h"
#include "platform/linux/linux_dos_files.h"
#include "platform/linux/linux_parallel.h"
#include "platform/linux/linux_serial.h"
#include "platform/temp_dir.h"

namespace psdrv {
namespace {

namespace fs = std::filesystem;

constexpr std::uint8_t kSerialInit = 0xE3;

// A command that closes its input and then makes the file `closed`: once
// the file is there, the port's command reads no more.
std::string closes_input(const test::TempDir& dir, const std::string& before = "true") {
  return before + "; exec 0<&-; touch '" + dir.at("closed") + "'";
}

// Waits until the command has closed its input (the file `closed` is there).
void wait_until_closed(const test::TempDir& dir) {
  for (int i = 0; i < 1000 && !fs::exists(dir.at("closed")); ++i) usleep(10 * 1000);
  ASSERT_TRUE(fs::exists(dir.at("closed"))) << "the command never closed its input";
  fs::remove(dir.at("closed"));
}

// Whether a process runs: a process that was killed and waits to be reaped
// (a zombie) does not.
bool runs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const std::size_t end = line.rfind(')');
  return end != std::string::npos && end + 2 < line.size() && line[end + 2] != 'Z';
}

class PortCommandTest : public ::testing::Test {
 protected:
  PortCommandTest() { signal(SIGPIPE, SIG_IGN); }  // as psdrv runs

  // A command in the test directory.
  std::string in_dir(const std::string& command) const {
    return "cd '" + dir.path() + "' && " + command;
  }

  // Prints text byte by byte; the number of bytes that reported a failure.
  int print(const std::string& text, unsigned port = 0) {
    int failures = 0;
    for (char c : text) {
      if ((parallel.print(static_cast<std::uint8_t>(port), static_cast<std::uint8_t>(c)) &
           kPrinterFailureBits) != 0) {
        ++failures;
      }
    }
    return failures;
  }

  test::TempDir dir;
  LinuxParallel parallel;
};

TEST_F(PortCommandTest, EachDocumentIsOneRunOfTheCommandWithEveryByte) {
  ASSERT_TRUE(parallel.set_command(0, in_dir("cat > job-$$.ps").c_str()));
  const std::string first(100000, 'a');  // more than a pipe holds
  const std::string second = "%!PS\r\n\x04";
  EXPECT_EQ(print(first), 0);
  EXPECT_TRUE(parallel.end_commands(false).empty());
  EXPECT_EQ(print(second), 0);
  EXPECT_TRUE(parallel.end_commands(false).empty());

  std::vector<std::string> jobs;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    jobs.push_back(dir.read(entry.path().filename().string()));
  }
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_TRUE((jobs[0] == first && jobs[1] == second) || (jobs[0] == second && jobs[1] == first));
}

// A document that sends nothing (its output switched off) prints no empty
// job: until the first byte the port reads as a ready printer.
TEST_F(PortCommandTest, TheCommandStartsWithTheFirstByte) {
  ASSERT_TRUE(parallel.set_command(1, in_dir("touch STARTED; cat > /dev/null").c_str()));
  EXPECT_EQ(parallel.status(1), kPrinterReady);
  EXPECT_TRUE(parallel.end_commands(false).empty());
  EXPECT_FALSE(fs::exists(dir.at("STARTED")));
  EXPECT_EQ(print("x", 1), 0);
  EXPECT_TRUE(parallel.end_commands(false).empty());
  EXPECT_TRUE(fs::exists(dir.at("STARTED")));
}

TEST_F(PortCommandTest, AFailingCommandIsReportedWithItsReason) {
  struct Case {
    std::string command;
    std::string bytes;
    const char* reason;
    bool wait;  // for the command to close its input before it is ended
  };
  const Case cases[] = {
      {"cat > /dev/null; exit 4", "%!PS\n", "exited with status 4", false},
      {"cat > /dev/null; kill -9 $$", "%!PS\n", "was killed by signal 9", false},
      // Read in part: writes that failed (the pipe was full when it went),
      // or bytes left in the pipe.
      {"head -c 10 > /dev/null", std::string(100000, 'x'),
       "stopped reading its input before the end of the output (it exited with status 0)", false},
      {closes_input(dir, "dd bs=1 count=10 of=/dev/null 2> /dev/null"), std::string(1000, 'x'),
       "stopped reading its input before the end of the output (it exited with status 0)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_TRUE(parallel.set_command(2, c.command.c_str()));
    print(c.bytes, 2);
    if (c.wait) wait_until_closed(dir);
    const std::vector<PortCommandFailure> failures = parallel.end_commands(false);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].port, 2u);
    EXPECT_EQ(failures[0].command, c.command);
    EXPECT_EQ(failures[0].reason, c.reason);
  }
}

// A command that has gone can never print the rest: once its pipe is full
// the port drops the bytes and reads as ready, so that the driver waits for
// nothing, and the command is reported as lost (end_lost_commands), with
// its status. Never SIGPIPE.
TEST_F(PortCommandTest, ACommandThatHasGoneIsLostAtOnce) {
  for (const char* command : {"exit 1", "exec 0<&-; exit 0", "head -c 10 > /dev/null"}) {
    SCOPED_TRACE(command);
    ASSERT_TRUE(parallel.set_command(0, command));
    EXPECT_EQ(print(std::string(200000, 'x')), 0) << "no byte waits, none fails";
    EXPECT_EQ(parallel.status(0), kPrinterReady);
    const std::vector<PortCommandFailure> failures = parallel.end_lost_commands();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].reason.rfind("stopped reading its input before the end of the output (it "
                                       "exited with status ",
                                       0),
              0u)
        << failures[0].reason;
  }
  EXPECT_TRUE(parallel.end_lost_commands().empty());
}

// A command that has taken nothing, or only a part, has failed whatever its
// status: what is left in its input is counted after it has ended.
TEST_F(PortCommandTest, ACommandThatEndsWithBytesUnreadHasFailed) {
  for (const char* command : {"sleep 1", "sleep 1; head -c 100 > /dev/null"}) {
    SCOPED_TRACE(command);
    ASSERT_TRUE(parallel.set_command(1, command));
    EXPECT_EQ(print(std::string(5000, 'x'), 1), 0);
    const std::vector<PortCommandFailure> failures = parallel.end_commands(false);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].reason,
              "stopped reading its input before the end of the output (it exited with status 0)");
  }
}

// A command that neither reads nor ends, once its document is lost, gets
// its grace after its input is closed; then it is ended with everything it
// started.
TEST_F(PortCommandTest, ACommandThatDoesNotEndIsEndedWithItsGroup) {
  parallel.ports().set_grace_milliseconds(300);
  ASSERT_TRUE(parallel.set_command(
      2, in_dir("{ sleep 1000 & echo $! > child; echo $$ > shell; exec 0<&-; wait; }").c_str()));
  print("x", 2);
  for (int i = 0; i < 1000 && !fs::exists(dir.at("shell")); ++i) usleep(10 * 1000);
  const std::vector<PortCommandFailure> failures = parallel.end_commands(true);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].reason,
            "stopped reading its input before the end of the output and did not end within 1 "
            "second after its input was closed; psdrv ended it and its process group");
  for (const char* name : {"shell", "child"}) {
    EXPECT_FALSE(runs(static_cast<pid_t>(std::stol(dir.read(name))))) << name;
  }
}

// psdrv ignores SIGPIPE; its children must not, or a pipeline inside the
// command would not end when its reader does.
TEST_F(PortCommandTest, TheCommandStartsWithSigpipeAtItsDefault) {
  ASSERT_TRUE(parallel.set_command(0, in_dir("grep SigIgn /proc/self/status > ignored; cat > /dev/null").c_str()));
  EXPECT_EQ(print("x"), 0);
  EXPECT_TRUE(parallel.end_commands(false).empty());
  const std::string line = dir.read("ignored");
  ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
  const unsigned long mask = std::strtoul(line.c_str() + 7, nullptr, 16);
  EXPECT_EQ(mask & (1UL << (SIGPIPE - 1)), 0u) << line;
}

TEST(LinuxSerialCommand, ACommandReadsAsALineThatIsUpUntilItGoes) {
  signal(SIGPIPE, SIG_IGN);
  test::TempDir dir;
  LinuxSerial serial;
  ASSERT_TRUE(serial.set_command(0, ("cat > '" + dir.at("com.out") + "'").c_str()));
  const std::uint16_t up = serial.init(0, kSerialInit);
  EXPECT_EQ(up & (kModemCts | kModemDsr), kModemCts | kModemDsr);
  EXPECT_EQ(serial.status(0) & (kLineDataReady << 8), 0) << "a command never answers";
  for (char c : std::string("%!PS\n")) {
    EXPECT_EQ(serial.send(0, static_cast<std::uint8_t>(c)) & kLineTimeout, 0);
  }
  EXPECT_NE(serial.receive(0) & (kLineTimeout << 8), 0);
  EXPECT_TRUE(serial.end_commands(false).empty());
  EXPECT_EQ(dir.read("com.out"), "%!PS\n");

  // A command that leaves can never print the rest: once its pipe is full
  // the line takes every byte and stays up, and the command is lost.
  ASSERT_TRUE(serial.set_command(1, closes_input(dir).c_str()));
  serial.send(1, 'x');  // starts it; it may have gone by the time the byte comes
  wait_until_closed(dir);
  for (int i = 0; i < 100000; ++i) EXPECT_EQ(serial.send(1, 'y') & kLineTimeout, 0);
  EXPECT_EQ(serial.status(1) & (kModemCts | kModemDsr), kModemCts | kModemDsr);
  EXPECT_EQ(serial.end_lost_commands().size(), 1u);
  EXPECT_FALSE(serial.set_command(4, "cat"));
  EXPECT_FALSE(serial.set_command(0, ""));
}

// The DOS device name of a port whose bytes go to a command opens nothing,
// and says which it was.
TEST(LinuxDosFilesWithheld, AWithheldDeviceNameOpensNothing) {
  LinuxDosFiles files;
  ASSERT_TRUE(files.set_printer_device(1, "/dev/null"));
  files.withhold_printer_device(1);
  files.withhold_serial_device(0);
  bool printer = false;
  unsigned index = 9;
  EXPECT_FALSE(files.take_withheld_request(printer, index));
  EXPECT_EQ(files.create("LPT2"), 0);
  ASSERT_TRUE(files.take_withheld_request(printer, index));
  EXPECT_TRUE(printer);
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(files.open("OUT\\AUX.PS", kOpenWrite), 0);
  ASSERT_TRUE(files.take_withheld_request(printer, index));
  EXPECT_FALSE(printer);
  EXPECT_EQ(index, 0u);
  EXPECT_FALSE(files.take_withheld_request(printer, index));
  // A device named again is there again.
  ASSERT_TRUE(files.set_printer_device(1, "/dev/null"));
  const std::uint16_t handle = files.create("LPT2");
  EXPECT_NE(handle, 0);
  files.close(handle);
}

TEST(ChildProcess, DescribesHowAChildEndedAndFindsProgramsInPath) {
  const char* const exits[] = {"/bin/sh", "-c", "exit 3", nullptr};
  const pid_t pid = spawn_child(exits, 0, 1, 2);
  ASSERT_GT(pid, 0);
  const int status = wait_child(pid);
  EXPECT_FALSE(child_succeeded(status));
  EXPECT_EQ(describe_child_end(status), "exited with status 3");
  const char* const missing[] = {"no-such-program-of-psdrv", nullptr};
  EXPECT_EQ(spawn_child(missing, 0, 1, 2), -1);
  EXPECT_FALSE(find_in_path("sh").empty());
  EXPECT_TRUE(find_in_path("no-such-program-of-psdrv").empty());
}

}  // namespace
}  // namespace psdrv
