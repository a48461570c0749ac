// The C interface as a host sees it: loading, calls, unloading, the host's
// own alerts, drives and ports, and what happens to calls made out of turn.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <psdrv/psdrv.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "api_fixture.h"

namespace psdrv::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The last bytes of the polyline that the tests draw: a document left open
// after it is delivered up to them, with no trailer.
constexpr std::string_view kPolylineEnd = "1275 2399 2 300 2999 path\r\nstroke\r\n";

TEST_F(ApiTest, CallsWithoutADriverMakeNoCallAndSaySoOnce) {
  ::testing::internal::CaptureStderr();
  host_.control.fill(99);
  EXPECT_EQ(host_.open(dir_.at("NEVER.PS")), 0);
  EXPECT_EQ(host_.control[6], 0);
  EXPECT_EQ(host_.control[2], 0);
  EXPECT_EQ(host_.control[4], 0);
  host_.polyline();
  EXPECT_EQ(psdrv_call(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(psdrv_set_alert_handler(nullptr, nullptr), -1);
  EXPECT_EQ(psdrv_map_drive('D', dir_.path().c_str()), -1);
  EXPECT_EQ(psdrv_set_serial_device(1, "/dev/null"), -1);
  EXPECT_EQ(psdrv_set_parallel_device(1, "/dev/null"), -1);
  EXPECT_EQ(psdrv_set_port_index(3), -1);
  EXPECT_EQ(psdrv_output_failed(), -1);
  psdrv_unload();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(dir_.exists("NEVER.PS"));
  const std::string said = "psdrv_call: no driver is loaded; no call is made";
  EXPECT_THAT(err, HasSubstr(said));
  EXPECT_EQ(err.find(said), err.rfind(said)) << err;
  EXPECT_THAT(err, HasSubstr("psdrv_map_drive: no driver is loaded"));
}

TEST_F(ApiTest, LoadRefusesADirectoryThatCannotBeUsed) {
  dir_.write("FILE", "x");
  for (const std::string& bad : {std::string("/nonexistent/psdrv"), dir_.at("FILE"),
                                 std::string()}) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(psdrv_load(bad.c_str()), -1) << bad;
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, StartsWith("psdrv: psdrv_load: the driver directory '" + bad + "'"));
    EXPECT_EQ(psdrv_output_failed(), -1) << "no driver may be loaded after a failed load";
  }
}

TEST_F(ApiTest, ClosedDocumentIsWholeAndUnloadDeliversAnOpenOne) {
  load();
  ASSERT_EQ(host_.open(dir_.at("CLOSED.PS")), 1);
  EXPECT_NE(host_.handle, 0);
  host_.polyline();
  host_.close();
  ASSERT_EQ(host_.open(dir_.at("OPEN.PS")), 1);
  host_.polyline();
  psdrv_unload();

  const std::string closed = dir_.read("CLOSED.PS");
  EXPECT_THAT(closed, StartsWith(kDocumentStart));
  EXPECT_THAT(closed, HasSubstr(kDocumentEnd));
  // The document left open is delivered up to its last call: the same
  // bytes as the closed one before its trailer, and no trailer.
  const std::string open = dir_.read("OPEN.PS");
  EXPECT_THAT(open, StartsWith(kDocumentStart));
  EXPECT_TRUE(std::string_view(open).ends_with(kPolylineEnd));
  EXPECT_EQ(closed.compare(0, open.size(), open), 0);
  EXPECT_EQ(psdrv_output_failed(), -1);
}

TEST_F(ApiTest, AHostThatExitsWithoutUnloadingHasItsDocumentDelivered) {
  const std::string path = dir_.at("EXIT.PS");
  EXPECT_EXIT(
      {
        load();
        host_.open(path);
        host_.polyline();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  const std::string document = dir_.read("EXIT.PS");
  EXPECT_THAT(document, StartsWith(kDocumentStart));
  EXPECT_TRUE(std::string_view(document).ends_with(kPolylineEnd));
}

TEST_F(ApiTest, LoadingAfreshDeliversTheOpenDocumentAndStartsAgain) {
  load();
  ASSERT_EQ(host_.open(dir_.at("FIRST.PS")), 1);
  host_.polyline();
  load();
  EXPECT_TRUE(std::string_view(dir_.read("FIRST.PS")).ends_with(kPolylineEnd));
  ASSERT_EQ(host_.open(dir_.at("SECOND.PS")), 1);
  host_.close();
  EXPECT_THAT(dir_.read("SECOND.PS"), HasSubstr(kDocumentEnd));
}

struct SeenAlert {
  std::vector<std::string> alerts;
  std::vector<int> defaults;
  int answer = 1;
};

int record_alert(void* context, const char* alert, int default_button) {
  auto* seen = static_cast<SeenAlert*>(context);
  seen->alerts.emplace_back(alert);
  seen->defaults.push_back(default_button);
  return seen->answer;
}

int throwing_alert(void*, const char*, int) { throw std::runtime_error("host fault"); }

int calling_alert(void* context, const char* alert, int default_button) {
  // Calls from inside the driver are refused: the driver is in a call.
  HostArrays inner;
  inner.polyline();
  psdrv_unload();
  return record_alert(context, alert, default_button);
}

TEST_F(ApiTest, TheHostsAlertHandlerAnswersTheAlerts) {
  load();
  SeenAlert seen;
  ASSERT_EQ(psdrv_set_alert_handler(record_alert, &seen), 0);
  EXPECT_EQ(host_.open(dir_.at("NO/SUCH/DIR.PS")), 0);
  EXPECT_EQ(host_.control[6], 0);
  ASSERT_EQ(seen.alerts.size(), 1u);
  EXPECT_THAT(seen.alerts[0], HasSubstr("The output file cannot be opened"));
  EXPECT_EQ(seen.defaults[0], 1);
  EXPECT_EQ(psdrv_output_failed(), 1);
}

TEST_F(ApiTest, AHandlerThatThrowsOrCallsInIsAnsweredSafely) {
  for (const psdrv_alert_fn handler : {throwing_alert, calling_alert}) {
    load();
    SeenAlert seen;
    ASSERT_EQ(psdrv_set_alert_handler(handler, &seen), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(host_.open(dir_.at("NO/SUCH/DIR.PS")), 0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (handler == calling_alert) {
      EXPECT_THAT(err, HasSubstr("psdrv_call: refused: another psdrv call is still running"));
      EXPECT_THAT(err, HasSubstr("psdrv_unload: refused"));
      EXPECT_EQ(seen.alerts.size(), 1u);
    }
    // The failure has switched the output off for as long as this driver
    // stays loaded; a fresh load works as before.
    EXPECT_EQ(psdrv_output_failed(), 1);
    load();
    EXPECT_EQ(host_.open(dir_.at("AFTER.PS")), 1);
    host_.close();
    EXPECT_THAT(dir_.read("AFTER.PS"), HasSubstr(kDocumentEnd));
  }
}

TEST_F(ApiTest, AMappedDriveTakesDosNames) {
  load();
  dir_.make_dir("out");
  ASSERT_EQ(psdrv_map_drive('d', dir_.at("out").c_str()), 0);
  ASSERT_EQ(host_.open("D:\\PAGE.PS"), 1);
  host_.close();
  EXPECT_THAT(dir_.read("out/PAGE.PS"), HasSubstr(kDocumentEnd));

  dir_.write("FILE", "x");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(psdrv_map_drive('C', dir_.path().c_str()), -1);
  EXPECT_EQ(psdrv_map_drive('1', dir_.path().c_str()), -1);
  EXPECT_EQ(psdrv_map_drive('E', dir_.at("FILE").c_str()), -1);
  EXPECT_EQ(psdrv_map_drive('E', nullptr), -1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("drive C is the driver directory"));
  EXPECT_THAT(err, HasSubstr("drive E: '" + dir_.at("FILE") + "' is not a directory"));
}

TEST_F(ApiTest, PortDevicesAndThePortIndexChooseTheOutput) {
  load();
  dir_.write("lpt1.out", "");
  dir_.write("com2.out", "");
  // LPT1 through the header's port index, reached as the BIOS port.
  ASSERT_EQ(psdrv_set_parallel_device(1, dir_.at("lpt1.out").c_str()), 0);
  ASSERT_EQ(psdrv_set_port_index(0), 0);
  ASSERT_EQ(host_.open("", 0xFF), 1);
  host_.close();
  EXPECT_THAT(dir_.read("lpt1.out"), HasSubstr(kDocumentEnd));
  // COM2 as a DOS device name of a file output.
  ASSERT_EQ(psdrv_set_serial_device(2, dir_.at("com2.out").c_str()), 0);
  ASSERT_EQ(host_.open("COM2"), 1);
  host_.close();
  EXPECT_THAT(dir_.read("com2.out"), HasSubstr(kDocumentEnd));

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(psdrv_set_serial_device(0, "/dev/null"), -1);
  EXPECT_EQ(psdrv_set_serial_device(5, "/dev/null"), -1);
  EXPECT_EQ(psdrv_set_parallel_device(4, "/dev/null"), -1);
  EXPECT_EQ(psdrv_set_parallel_device(1, ""), -1);
  EXPECT_EQ(psdrv_set_parallel_device(1, nullptr), -1);
  EXPECT_EQ(psdrv_set_port_index(-1), -1);
  EXPECT_EQ(psdrv_set_port_index(7), -1);
  // psdrv's '|COMMAND' form starts no program through the library.
  const std::string marker = dir_.at("STARTED");
  EXPECT_EQ(psdrv_set_parallel_device(1, ("|touch " + marker).c_str()), -1);
  EXPECT_EQ(psdrv_set_serial_device(1, ("|touch " + marker).c_str()), -1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("COM5 is not a port (1 to 4)"));
  EXPECT_THAT(err, HasSubstr("the port index is 0 to 6, not 7"));
  EXPECT_THAT(err, HasSubstr("psdrv_set_parallel_device: a device cannot be a command"));
  ASSERT_EQ(host_.open("", 0xFF), 1);  // still LPT1's file, through the port index 0
  host_.close();
  EXPECT_FALSE(std::filesystem::exists(marker));
}

// The host of the test below, in its child process: 0 when the looping job
// ended as a processing error after the time limit.
int run_a_job_that_loops(const std::string& dir, HostArrays& host) {
  alarm(60);
  if (chdir(dir.c_str()) != 0 || psdrv_load(PSDRV_SOURCE_DRIVER_DIR) != 0) return 2;
  SeenAlert seen;
  psdrv_set_alert_handler(record_alert, &seen);
  if (psdrv_set_interpreter_timeout(-1) != -1 || psdrv_set_interpreter_timeout(1000001) != -1 ||
      psdrv_set_interpreter_timeout(1) != 0 || psdrv_map_drive('E', dir.c_str()) != 0 ||
      host.open("", 3) != 1) {
    return 3;
  }
  host.include("E:\\LOOP.EPS");
  host.close();
  const bool ended = psdrv_output_failed() == 1 && seen.alerts.size() == 1 &&
                     seen.alerts[0].find("PostScript processing error") != std::string::npos;
  psdrv_unload();
  return ended ? 0 : 4;
}

// The interpreter's time limit: a job that loops for ever ends after it as
// a processing error with its alert. The host runs in a child process in
// the test's directory, where the interpreter writes PSDRV.PDF.
TEST_F(ApiTest, TheInterpretersTimeLimitEndsAJobThatLoops) {
#ifndef PSDRV_TESTS_HAVE_GHOSTSCRIPT
  GTEST_SKIP() << "the library was built without Ghostscript";
#endif
  dir_.write("LOOP.EPS", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n{} loop\n");
  EXPECT_EXIT(std::_Exit(run_a_job_that_loops(dir_.path(), host_)), ::testing::ExitedWithCode(0),
              "the time limit is 0 \\(none\\) to 1000000 seconds, not -1");
}

// A FIFO whose reader leaves after a few bytes: the rest of the document
// meets EPIPE. The host keeps SIGPIPE's default action, which would end it;
// the library must turn the write into an output failure instead. The host
// runs in a child process, so that its death shows as a signal.
TEST_F(ApiTest, AReaderThatLeavesIsAnOutputFailureNotTheEndOfTheHost) {
  const std::string fifo = dir_.at("OUT.FIFO");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The reader says through `ready` that it holds the FIFO open, so that the
  // host's open finds a reader.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    alarm(60);
    // Read-write, so that the open does not wait for a writer.
    const int fd = open(fifo.c_str(), O_RDWR);
    if (fd < 0 || write(ready[1], "r", 1) != 1) _exit(1);
    char some[16];
    _exit(read(fd, some, sizeof some) > 0 ? 0 : 1);
  }
  const pid_t host = fork();
  ASSERT_GE(host, 0);
  if (host == 0) {
    signal(SIGPIPE, SIG_DFL);
    alarm(60);
    char byte = 0;
    if (read(ready[0], &byte, 1) != 1) _exit(13);
    if (psdrv_load(PSDRV_SOURCE_DRIVER_DIR) != 0) _exit(10);
    psdrv_set_alert_handler([](void*, const char*, int) { return 1; }, nullptr);
    HostArrays arrays;
    if (arrays.open(fifo) != 1) _exit(11);
    for (int i = 0; i < 5000 && psdrv_output_failed() == 0; ++i) arrays.polyline();
    const int failed = psdrv_output_failed();
    psdrv_unload();
    _exit(failed == 1 ? 0 : 12);
  }
  close(ready[0]);
  close(ready[1]);
  int status = 0;
  ASSERT_EQ(waitpid(host, &status, 0), host);
  int reader_status = 0;
  waitpid(reader, &reader_status, 0);
  ASSERT_FALSE(WIFSIGNALED(status)) << "the host died of signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10 no load, 11 no open, 12 no output failure, 13 no reader";
}

}  // namespace
}  // namespace psdrv::test
