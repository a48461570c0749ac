// The call recorder: a host's calls, recorded through PSDRV_RECORD, replay
// through psdrv to the same document, and the recording notes what the
// script itself cannot hold.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <psdrv/psdrv.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <filesystem>
#include <string>

#include "api_fixture.h"
#include "run_program.h"

namespace psdrv::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr char kRecordVariable[] = "PSDRV_RECORD";

TEST(Recorder, TheCallsOfACHostReplayThroughPsdrvToTheSameDocument) {
  TempDir dir;
  dir.make_dir("host");
  dir.make_dir("replay");
  const std::string recording = dir.at("calls.txt");

  const ProgramRun host = run_program({PSDRV_C_HOST, PSDRV_SOURCE_DRIVER_DIR}, dir.at("host"),
                                      {std::string(kRecordVariable) + "=" + recording});
  ASSERT_EQ(host.status, 0) << host.err;
  EXPECT_EQ(host.out, "c_host: document written to HOST.PS\n");
  const ProgramRun replay =
      run_program({PSDRV_BINARY, "--driver-dir", PSDRV_SOURCE_DRIVER_DIR, recording},
                  dir.at("replay"));
  ASSERT_EQ(replay.status, 0) << replay.err;

  // Two pages and the trailer; compared whole, but not printed whole.
  const std::string document = dir.read("host/HOST.PS");
  EXPECT_EQ(document.rfind(kDocumentStart, 0), 0u);
  EXPECT_NE(document.find("%End page"), std::string::npos);
  EXPECT_NE(document.find(kDocumentEnd), std::string::npos);
  EXPECT_TRUE(document == dir.read("replay/HOST.PS")) << "the replay differs";

  // Each kind of field the host's calls use is in the script.
  const std::string calls = dir.read("calls.txt");
  for (const char* line : {
           // The host's handle 1 on the open is what psdrv passes by itself.
           "open_workstation int=1,1,1,1,1,1,1,1,1,2,0,0,\"HOST.PS\",0\n",
           " npts=3000\n",
           "set_line_type int=3,0,0,",
           " nint=200\n",
           "set_fill_colour_index int=5 ctl6=7\n",
           "set_fill_colour_index int=4\n",
           "circle pts=1275,2400,1575,2400\n",
           "graphic_text int=\"Hello, \\\"world\\\" #1\" pts=300,3000\n",
           "escape sub=9999\n",
           "\n10\n140\n",
           "form_advance\n",
           "close_workstation\n# psdrv_unload\n",
       }) {
    EXPECT_THAT(calls, HasSubstr(line));
  }
}

// Sets the variable for the whole test process before the test body calls load(), and removes it
// afterwards so that later tests in the process are not recorded.
class RecorderNotes : public ApiTest {
 protected:
  RecorderNotes() { setenv(kRecordVariable, dir_.at("calls.txt").c_str(), 1); }
  ~RecorderNotes() override { unsetenv(kRecordVariable); }
};

// The number returned here is the button the recording must name in its alert note.
int answer_two(void*, const char*, int) { return 2; }

TEST_F(RecorderNotes, SettingsAndAlertAnswersAreNotedAndSessionsAppended) {
  load();
  dir_.make_dir("d drive");
  ASSERT_EQ(psdrv_map_drive('D', dir_.at("d drive").c_str()), 0);
  ASSERT_EQ(psdrv_set_port_index(6), 0);
  ASSERT_EQ(psdrv_set_parallel_device(2, "/dev/null"), 0);
  psdrv_unload();
  load();
  ASSERT_EQ(psdrv_set_alert_handler(answer_two, nullptr), 0);
  EXPECT_EQ(host_.open(dir_.at("NO/SUCH/DIR.PS")), 0);
  psdrv_unload();

  const std::string calls = dir_.read("calls.txt");
  EXPECT_THAT(calls, StartsWith("# psdrv_load: a new session of the driver; replay it on its "
                                "own with\n#   cd '"));
  EXPECT_THAT(calls, HasSubstr(" && psdrv --replay --driver-dir '" PSDRV_SOURCE_DRIVER_DIR "' '" +
                               dir_.at("calls.txt") + "'\n"));
  EXPECT_THAT(calls, HasSubstr("# option: --drive D='" + dir_.at("d drive") + "'\n"));
  EXPECT_THAT(calls, HasSubstr("# option: --port-index 6\n"));
  EXPECT_THAT(calls, HasSubstr("# option: --lpt 2='/dev/null'\n"));
  EXPECT_THAT(calls, HasSubstr("# alert answered with button 2: [3][The output file cannot be "
                               "opened|"));
  const std::string head = "# psdrv_load:";
  EXPECT_NE(calls.find(head), calls.rfind(head)) << "two sessions, one after the other";
}

// A host that maps a drive and writes its document there: psdrv --replay
// takes the drive from the recording and writes the same document again.
TEST_F(RecorderNotes, APsdrvReplayTakesTheHostsDriveFromTheRecording) {
  dir_.make_dir("d drive");
  load();
  ASSERT_EQ(psdrv_map_drive('D', dir_.at("d drive").c_str()), 0);
  ASSERT_EQ(host_.open("D:\\HOST.PS"), 1);
  host_.polyline();
  host_.close();
  psdrv_unload();
  const std::string document = dir_.read("d drive/HOST.PS");
  ASSERT_NE(document.find(kDocumentEnd), std::string::npos);
  std::rename(dir_.at("d drive/HOST.PS").c_str(), dir_.at("first.ps").c_str());

  const ProgramRun plain =
      run_program({PSDRV_BINARY, "--driver-dir", PSDRV_SOURCE_DRIVER_DIR, dir_.at("calls.txt")},
                  dir_.at(""));
  EXPECT_EQ(plain.status, 1) << "without --replay drive D is not there";
  const ProgramRun replay = run_program(
      {PSDRV_BINARY, "--replay", "--driver-dir", PSDRV_SOURCE_DRIVER_DIR, dir_.at("calls.txt")},
      dir_.at(""));
  ASSERT_EQ(replay.status, 0) << replay.err;
  EXPECT_THAT(replay.err, HasSubstr("psdrv: --replay: took --drive D='" + dir_.at("d drive") + "'"));
  EXPECT_TRUE(dir_.read("d drive/HOST.PS") == document) << "the replay differs";
}

// An array the host hands over as NULL holds no words, whatever its count:
// the driver draws nothing from the previous call's points, and the
// recording writes the call as one with no points, so the replay makes the
// same document.
TEST_F(RecorderNotes, ANullArrayIsEmptyForTheDriverAndTheRecording) {
  load();
  ASSERT_EQ(host_.open(dir_.at("NULL.PS")), 1);
  host_.polyline();
  for (const std::int16_t opcode : {std::int16_t{6}, std::int16_t{7}, std::int16_t{9}}) {
    host_.control = {opcode, 3, 0, 2, 0, 0, host_.handle};
    psdrv_call(host_.control.data(), nullptr, nullptr, host_.int_out.data(),
               host_.pts_out.data());
  }
  host_.close();
  psdrv_unload();
  unsetenv(kRecordVariable);

  const std::string calls = dir_.read("calls.txt");
  EXPECT_THAT(calls, HasSubstr("\npolyline\npolymarker\nfill_area\nclose_workstation\n"));
  const std::string document = dir_.read("NULL.PS");
  EXPECT_THAT(document, HasSubstr(kDocumentEnd));
  // The one polyline's path, written once.
  const std::size_t path = document.find(" path\r\n");
  ASSERT_NE(path, std::string::npos);
  EXPECT_EQ(document.find(" path\r\n", path + 1), std::string::npos);

  // The replay writes the same name afresh.
  std::filesystem::rename(dir_.at("NULL.PS"), dir_.at("host.ps"));
  const ProgramRun replay = run_program(
      {PSDRV_BINARY, "--driver-dir", PSDRV_SOURCE_DRIVER_DIR, dir_.at("calls.txt")}, dir_.path());
  ASSERT_EQ(replay.status, 0) << replay.err;
  EXPECT_TRUE(document == dir_.read("NULL.PS")) << "the replay differs";
}

// The recording is an output like the driver's: never one of the driver's
// files (a recording into ps1.pre broke every later document), and a FIFO
// only while it has a reader, without waiting for one.
TEST_F(RecorderNotes, TheRecordingIsNeverADriverFileNorAWait) {
  dir_.make_dir("drv");
  for (const char* file : {"ps1.pre", "ps2.pre", "PRTRERR.STR", "POSTSCPT.CNF"}) {
    std::filesystem::copy_file(std::string(PSDRV_SOURCE_DRIVER_DIR) + "/" + file,
                               dir_.at(std::string("drv/") + file));
  }
  const std::string preamble = dir_.read("drv/ps1.pre");
  ASSERT_EQ(mkfifo(dir_.at("reader-less").c_str(), 0600), 0);
  struct Case {
    std::string recording;
    const char* reason;
  };
  const Case cases[] = {
      {dir_.at("drv/ps1.pre"), "it is one of the driver's own files"},
      {dir_.at("drv/../drv/PRTRERR.STR"), "it is one of the driver's own files"},
      {dir_.at("reader-less"), "it is a FIFO without a reader"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recording);
    setenv(kRecordVariable, c.recording.c_str(), 1);
    // In a child of its own, so that a load that waited could not hold the
    // tests: it is given ten seconds.
    EXPECT_EXIT(
        {
          alarm(10);
          if (psdrv_load(dir_.at("drv").c_str()) != 0) std::_Exit(2);
          HostArrays host;
          if (host.open(dir_.at("REC.PS")) != 1) std::_Exit(4);
          host.polyline();
          host.close();
          psdrv_unload();
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "psdrv: psdrv_load: cannot record the calls to '.*': " + std::string(c.reason) +
            "; the calls are not recorded");
  }
  EXPECT_TRUE(dir_.read("drv/ps1.pre") == preamble) << "the preamble was written";
  EXPECT_THAT(dir_.read("REC.PS"), HasSubstr(kDocumentEnd));
}

// A FIFO with a reader takes the recording.
TEST_F(RecorderNotes, AFifoWithAReaderTakesTheRecording) {
  const std::string fifo = dir_.at("calls.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  setenv(kRecordVariable, fifo.c_str(), 1);
  load();
  ASSERT_EQ(host_.open(dir_.at("FIFO.PS")), 1);
  host_.close();
  psdrv_unload();
  char buffer[4096];
  const ssize_t n = ::read(reader, buffer, sizeof buffer);
  ::close(reader);
  ASSERT_GT(n, 0);
  EXPECT_THAT(std::string(buffer, static_cast<std::size_t>(n)),
              HasSubstr("close_workstation\n# psdrv_unload\n"));
}

// Calls made by their script lines are recorded as the calls they made:
// the replay writes the same document, and the recording holds the lines
// as the recorder writes every call.
TEST_F(RecorderNotes, CallsByTheirLinesReplayToTheSameDocument) {
  dir_.make_dir("host");
  dir_.make_dir("replay");
  const char* const lines[] = {
      "open_workstation page=a4 file=LINES.PS fill_interior=solid",
      "set_character_height_points int=24",
      "graphic_text pts=300,300 int=\"Caf\xC3\xA9 \\\"quoted\\\" #1\"",
      "set_line_type int=3 nint=200",
      "polyline pts=300,600,900,600 npts=3000",
      "set_fill_colour_index int=5 ctl6=7",
      "bar pts=300,900,800,1400",
      "alpha_text_output int=\"\xC2\xBD\",13,10",
      "update_workstation",
      "close_workstation",
  };
  load();
  {
    const InDirectory in(dir_.at("host"));
    for (const char* line : lines) {
      char message[PSDRV_MESSAGE_SIZE];
      ASSERT_EQ(psdrv_call_line(line, nullptr, message, sizeof message), 0) << message;
    }
  }
  psdrv_unload();
  const std::string document = dir_.read("host/LINES.PS");
  ASSERT_NE(document.find(kDocumentEnd), std::string::npos);

  const ProgramRun replay =
      run_program({PSDRV_BINARY, "--driver-dir", PSDRV_SOURCE_DRIVER_DIR, dir_.at("calls.txt")},
                  dir_.at("replay"));
  ASSERT_EQ(replay.status, 0) << replay.err;
  EXPECT_TRUE(dir_.read("replay/LINES.PS") == document) << "the replay differs";
  const std::string calls = dir_.read("calls.txt");
  for (const char* line : {
           "\ngraphic_text int=\"Caf\xC3\xA9 \\\"quoted\\\" #1\" pts=300,300\n",
           "\nset_line_type int=3,0,0,",
           " nint=200\n",
           " npts=3000\n",
           "\nset_fill_colour_index int=5 ctl6=7\n",
           "\nbar pts=300,900,800,1400\n",
           "\nclose_workstation\n",
       }) {
    EXPECT_THAT(calls, HasSubstr(line));
  }
}

TEST_F(RecorderNotes, AFileThatCannotBeWrittenLeavesTheDriverWorking) {
  // Replaces the path set by the fixture, which works only because load() has not run yet.
  setenv(kRecordVariable, dir_.at("no/such/dir/calls.txt").c_str(), 1);
  ::testing::internal::CaptureStderr();
  load();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("psdrv: psdrv_load: cannot record the calls to '" +
                             dir_.at("no/such/dir/calls.txt") +
                             "': No such file or directory; the calls are not recorded"));
  ASSERT_EQ(host_.open(dir_.at("PLAIN.PS")), 1);
  host_.close();
  EXPECT_THAT(dir_.read("PLAIN.PS"), HasSubstr(kDocumentEnd));
}

}  // namespace
}  // namespace psdrv::test
