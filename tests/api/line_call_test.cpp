// Calls by their script lines through the C interface: the same documents,
// replies and messages as psdrv on the same lines, the handle rule, faulty
// lines that make no call, the buffers a host hands over, the call names,
// and the message of the last failure.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <psdrv/psdrv.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "api_fixture.h"
#include "run_program.h"

namespace psdrv::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Unlike a split that needs a closing line feed, getline also gives a last line that has none.
// Blank lines stay in the list as empty strings.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, not
// an error.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The words of a reply as psdrv --replies prints them behind "reply OP ".
std::string reply_words(const psdrv_reply& reply) {
  // The counts in the reply decide how much is printed. A point is two words, so one point of 5,6
  // gives "pts=5,6", and a count of 0 leaves nothing behind the equals sign. The text must match
  // psdrv's output character for character, because the tests compare the two directly.
  std::string text = "result=" + std::to_string(reply.result) +
                     " handle=" + std::to_string(reply.handle) + " int=";
  for (int i = 0; i < reply.int_out_count; ++i) {
    text += (i != 0 ? "," : "") + std::to_string(reply.int_out[i]);
  }
  text += " pts=";
  for (int i = 0; i < 2 * reply.pts_out_count; ++i) {
    text += (i != 0 ? "," : "") + std::to_string(reply.pts_out[i]);
  }
  return text;
}

// Fixture that runs the same lines in two ways, through the psdrv program in a process of its own
// and through psdrv_call_line in the test process, so that the program serves as the reference for
// the library.
class LineCalls : public ApiTest {
 protected:
  // Makes the call of a line that must be good.
  psdrv_reply call(const std::string& line) {
    // A failed expectation does not stop the test; the reply starts as zeros, so the caller still
    // gets defined values to compare.
    psdrv_reply reply{};
    char message[PSDRV_MESSAGE_SIZE];
    EXPECT_EQ(psdrv_call_line(line.c_str(), &reply, message, sizeof message), 0)
        << line << ": " << message;
    return reply;
  }

  // The message of a line that must be faulty.
  std::string fault(const std::string& line) {
    // The expected result is 1, the value for a faulty line, as against -1 for a call that could
    // not be tried at all. The reply is filled with 0x55 first, so the zeros checked afterwards
    // must have been written by the library.
    char message[PSDRV_MESSAGE_SIZE];
    psdrv_reply reply;
    std::memset(&reply, 0x55, sizeof reply);
    EXPECT_EQ(psdrv_call_line(line.c_str(), &reply, message, sizeof message), 1) << line;
    EXPECT_EQ(reply.result, 0);
    EXPECT_EQ(reply.handle, 0);
    EXPECT_EQ(reply.int_out_count, 0);
    return message;
  }

  // psdrv on a script in the directory dir_/name: its result.
  ProgramRun psdrv(const std::string& name, const std::string& script,
                   std::vector<std::string> options = {}) {
    // The script is named without a directory and the program runs in dir_/name. Its messages
    // therefore begin with plain "script.calls:", and a document with a relative name lands beside
    // the script.
    dir_.make_dir(name);
    dir_.write(name + "/script.calls", script);
    std::vector<std::string> argv = {PSDRV_BINARY, "--driver-dir", PSDRV_SOURCE_DRIVER_DIR};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("script.calls");
    return run_program(argv, dir_.at(name));
  }

  // Every line of script through psdrv_call_line in dir_/name, with its
  // reply's words for each line that holds a call.
  std::vector<std::string> call_script(const std::string& name, const std::string& script) {
    // The working directory is changed for as long as the object lives, so a relative file= name
    // in the script goes to dir_/name, as it does in the program's run.
    dir_.make_dir(name);
    const InDirectory in(dir_.at(name));
    std::vector<std::string> replies;
    for (const std::string& line : lines_of(script)) {
      // A faulty line would be skipped here as well, but it would not pass unnoticed: the caller
      // compares the number of replies with what psdrv printed.
      if (psdrv_check_line(line.c_str(), nullptr, 0) != 0) continue;  // blank, comment
      replies.push_back(reply_words(call(line)));
    }
    return replies;
  }
};

// Each kind of field, text beyond ASCII, counts above the lists, an escape
// by number and a handle of the line's own.
const std::string kFieldsScript =
    "open_workstation page=a4 file=FIELDS.PS line_type=dashed face=times\n"
    "set_character_height_points int=24\n"
    "graphic_text pts=300,300 int=\"Caf\xC3\xA9 \\\"quoted\\\" \\\\ #1\"\n"
    "polyline pts=300,600,900,600,900,1200 npts=3\n"
    "set_line_type int=3,0,0 nint=200\n"
    "polyline pts=300,1300,2000,1300\n"
    "5 sub=21 int=1,0,0,0\n"
    "set_fill_colour_index int=5 ctl6=7\n"
    "bar pts=300,1500,800,2000\n"
    "alpha_text_output int=\"\xC2\xBD and \xE2\x94\x80\",13,10\n"
    "update_workstation\n"
    "close_workstation\n";

// Each script is run by psdrv with --replies and then line by line through the library. The
// directories differ but the document name is the same, so the two documents can be compared byte
// for byte.
TEST_F(LineCalls, MakeTheDocumentAndRepliesOfPsdrvOnTheSameLines) {
  const std::string report = read_file(PSDRV_SOURCE_DIR "/examples/report.calls");
  for (const auto& [script, document] : {std::pair{report, std::string("REPORT.PS")},
                                         std::pair{kFieldsScript, std::string("FIELDS.PS")}}) {
    SCOPED_TRACE(document);
    const ProgramRun run = psdrv("psdrv", script, {"--replies"});
    ASSERT_EQ(run.status, 0) << run.err;
    load();
    const std::vector<std::string> replies = call_script("lines", script);
    // The driver is unloaded before the next script, so each one starts in a new session, as it
    // does in the program.
    psdrv_unload();

    const std::string made = dir_.read("lines/" + document);
    EXPECT_THAT(made, HasSubstr(kDocumentEnd));
    // Compared with == inside EXPECT_TRUE, so that a difference does not print two whole
    // documents.
    EXPECT_TRUE(made == dir_.read("psdrv/" + document)) << "the documents differ";
    const std::vector<std::string> printed = lines_of(run.out);
    // Must stop the test on a difference, because the loop below uses one index for both lists.
    ASSERT_EQ(replies.size(), printed.size());
    // "reply " takes the positions 0 to 5, so the search from 6 finds the blank behind the opcode.
    // In "reply 6 result=1" that blank is at 7, and the words start at 8.
    for (std::size_t i = 0; i < replies.size(); ++i) {
      // "reply OP " and the words.
      EXPECT_EQ(printed[i].substr(printed[i].find(' ', 6) + 1), replies[i]) << i;
    }
  }
}

// Follows the handle through one session: 0 before an open, then the last open's, then one given
// by ctl6=, then one set by an open through the arrays, and 0 again after a failed open.
TEST_F(LineCalls, TheHandleIsTheLastOpensUnlessTheLineGivesOne) {
  load();
  EXPECT_EQ(call("polyline pts=1,1,2,2").handle, 0) << "before the first open";
  const psdrv_reply open = call("open_workstation file=" + dir_.at("A.PS"));
  EXPECT_EQ(open.result, 1);
  EXPECT_EQ(open.handle, 1);
  EXPECT_EQ(open.int_out_count, PSDRV_INT_OUT_WORDS);
  EXPECT_EQ(open.pts_out_count, PSDRV_PTS_OUT_POINTS);
  EXPECT_EQ(call("polyline pts=1,1,2,2").handle, 1);
  EXPECT_EQ(call("polyline pts=1,1,2,2 ctl6=7").handle, 7);
  EXPECT_EQ(call("polyline pts=1,1,2,2").handle, 1) << "ctl6= holds for its line only";
  call("close_workstation");

  // An open by the arrays counts as well: its handle is the calls' after it.
  ASSERT_EQ(host_.open(dir_.at("B.PS")), 1);
  host_.close();
  host_.handle = 5;
  // The count is that of the open's integers: twelve words, the file name with one word for each
  // character and a closing 0, which makes 13 and the length of the name. The handle 5 differs
  // from the 1 of the opens before, so the next line call shows which one is remembered.
  ASSERT_EQ(host_.call(1, 0, static_cast<int>(13 + dir_.at("B.PS").size())), 1)
      << "the open of B.PS again, with handle 5";
  EXPECT_EQ(call("polyline pts=1,1,2,2").handle, 5);
  call("close_workstation");

  // A failed open leaves 0 for the calls after it.
  ASSERT_EQ(psdrv_set_alert_handler([](void*, const char*, int) { return 1; }, nullptr), 0);
  const psdrv_reply failed = call("open_workstation file=" + dir_.at("NO/SUCH/DIR.PS"));
  EXPECT_EQ(failed.result, 0);
  EXPECT_EQ(failed.handle, 0);
  // The 5 of the earlier open must be gone; a failed open replaces it with 0.
  EXPECT_EQ(call("polyline pts=1,1,2,2").handle, 0);
}

// Lines that psdrv refuses, with its message for each; none makes a call.
const char* const kFaultyLines[] = {
    "polylin pts=1,2",
    "Polyline pts=1,2",
    "polyline pts=1,70000",
    "polyline pts=1,2,3",
    "polyline pts=1.5,2",
    "polyline pts=\"ab\"",
    "graphic_text pts=1,2 int=\"a\\qb\"",
    "graphic_text pts=1,2 int=\"\xE2\x82\xAC\"",
    "polyline foo=1",
    "polyline pts=1,2 pts=3,4",
    "polyline pts=1,2 int=\"open",
    "open_workstation page=a9 file=NEVER.PS",
    "open_workstation file=NEVER.PS int=1,1,1,1,1,1,1,1,1,1,1,1,1",
    "bar sub=3",
    "set_line_type int=1 nint=0",
    "pts=1,2",
    "99999",
};

// The expected message is not written out here but taken from psdrv itself, run on a script of
// that one line, so the library and the program cannot drift apart in their wording.
TEST_F(LineCalls, AFaultyLineMakesNoCallAndGivesPsdrvsMessage) {
  load();
  {
    // Two of the lines would open NEVER.PS. Were such a call made by the library, the file would
    // appear in this directory, where the check after the loop looks for it.
    const InDirectory in(dir_.path());
    for (const char* line : kFaultyLines) {
      SCOPED_TRACE(line);
      const ProgramRun run = psdrv("faulty", std::string(line) + "\n");
      ASSERT_EQ(run.status, 2) << run.err;
      ASSERT_THAT(run.err, StartsWith("script.calls:1: "));
      // The position "script.calls:1: " is 16 characters long. What follows it, up to the first
      // line feed, is the message the library must return for the same line.
      const std::string message = run.err.substr(16, run.err.find('\n') - 16);
      ::testing::internal::CaptureStderr();
      EXPECT_EQ(fault(line), message);
      EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the host shows the message";
    }
  }
  EXPECT_FALSE(dir_.exists("NEVER.PS"));
  // Written out once, so that the wording is held here as well and not only by comparison with the
  // program.
  EXPECT_EQ(fault("polylin"), "unknown call 'polylin'; did you mean polyline?");
  // "polyline " has nine characters, which puts the unknown field at column 10. The escape byte in
  // its name comes back as the four visible characters \x1b.
  const std::string shown = fault("polyline fo\x1B[31mo=1");
  EXPECT_THAT(shown, StartsWith("column 10: unknown field 'fo\\x1b[31mo' (the fields are "))
      << "a message shows no control character";
}

// Blank and comment lines are skipped in a script, but here they are errors: a host that asks for
// a call must learn that none was made.
TEST_F(LineCalls, ALineHoldsOneCall) {
  load();
  EXPECT_EQ(fault(""), "the line holds no call");
  EXPECT_EQ(fault("   # a comment"), "the line holds no call");
  EXPECT_EQ(fault("polyline pts=1,2\npolyline pts=3,4"),
            "one line is one call: the text holds a line feed");
  // A line feed inside a string is \n; a carriage return is a blank.
  EXPECT_EQ(psdrv_check_line("polyline pts=1,2,3,4\r", nullptr, 0), 0);
}

// The buffers are filled with 'x' first, so a terminator that was not written would show. Eight
// bytes hold the seven letters of "unknown" and the terminator; one byte holds the terminator
// alone; a null buffer of size 0 is accepted, and the result is still 1.
TEST_F(LineCalls, BuffersAreFilledAsFarAsTheyGo) {
  load();
  char small[8];
  std::memset(small, 'x', sizeof small);
  EXPECT_EQ(psdrv_call_line("polylin", nullptr, small, sizeof small), 1);
  EXPECT_STREQ(small, "unknown");
  char one = 'x';
  EXPECT_EQ(psdrv_call_line("polylin", nullptr, &one, 1), 1);
  EXPECT_EQ(one, '\0');
  EXPECT_EQ(psdrv_call_line("polylin", nullptr, nullptr, 0), 1);
  // A good call with neither reply nor message.
  EXPECT_EQ(psdrv_call_line(("open_workstation file=\"" + dir_.at("N.PS") + "\"").c_str(), nullptr,
                            nullptr, 0),
            0);
  EXPECT_EQ(psdrv_call_line("close_workstation", nullptr, nullptr, 0), 0);
  EXPECT_THAT(dir_.read("N.PS"), HasSubstr(kDocumentEnd));
}

// Both failures give -1 and clear the reply. Unlike the fault of a line, which is only returned,
// they are also printed to standard error, there with "psdrv: " in front and a line feed behind.
TEST_F(LineCalls, WithoutADriverOrALineNoCallIsMade) {
  char message[PSDRV_MESSAGE_SIZE];
  psdrv_reply reply;
  std::memset(&reply, 0x55, sizeof reply);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(psdrv_call_line("polyline pts=1,2", &reply, message, sizeof message), -1);
  EXPECT_STREQ(message, "psdrv_call_line: no driver is loaded (call psdrv_load first)");
  EXPECT_EQ(reply.result, 0);
  EXPECT_EQ(reply.pts_out_count, 0);
  load();
  EXPECT_EQ(psdrv_call_line(nullptr, &reply, message, sizeof message), -1);
  EXPECT_STREQ(message, "psdrv_call_line: the line is NULL; no call is made");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("psdrv: psdrv_call_line: no driver is loaded (call psdrv_load first)\n"));
  EXPECT_THAT(err, HasSubstr("psdrv: psdrv_call_line: the line is NULL; no call is made\n"));
}

// From inside the alert handler a line call is refused; what needs no
// driver still works there.
struct InsideHandler {
  // Starts at 0 although -1 is expected, so a handler that did not run would fail the test.
  int line_call = 0;
  std::string message;
  // Starts at -2, which is none of the results 0, 1 and -1 that the tests expect from
  // psdrv_check_line.
  int check = -2;
  std::string name;
  std::string nearest;
};

// The failing open raises the alert while psdrv_call_line is still running, so the handler's own
// line call comes in the middle of another call. The handler only stores what it sees, and the
// checks follow once the open has returned.
TEST_F(LineCalls, InsideTheAlertHandlerALineCallIsRefused) {
  load();
  InsideHandler seen;
  // The handler must not capture anything, since it is passed as a plain function pointer; the
  // context pointer brings in the structure to fill. Its answer of 1 lets the outer open finish
  // with result 0.
  ASSERT_EQ(psdrv_set_alert_handler(
                [](void* context, const char*, int) {
                  auto& inside = *static_cast<InsideHandler*>(context);
                  char message[PSDRV_MESSAGE_SIZE];
                  inside.line_call = psdrv_call_line("polyline pts=1,2,3,4", nullptr, message,
                                                     sizeof message);
                  inside.message = message;
                  inside.check = psdrv_check_line("polyline pts=1,2,3,4", nullptr, 0);
                  inside.name = psdrv_call_name(0);
                  inside.nearest = psdrv_nearest_call_name("polylin");
                  return 1;
                },
                &seen),
            0);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(call("open_workstation file=" + dir_.at("NO/SUCH/DIR.PS")).result, 0);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(seen.line_call, -1);
  EXPECT_EQ(seen.message, "psdrv_call_line: refused: another psdrv call is still running");
  EXPECT_EQ(seen.check, 0);
  EXPECT_EQ(seen.name, "open_workstation");
  EXPECT_EQ(seen.nearest, "polyline");
}

TEST(CallNames, AreThoseOfPsdrvsListInItsOrder) {
  TempDir dir;
  const ProgramRun list = run_program({PSDRV_BINARY, "--list-calls"}, dir.path());
  ASSERT_EQ(list.status, 0) << list.err;
  std::vector<std::string> listed;
  for (const std::string& line : lines_of(list.out)) {
    // In the program's list the lines of calls are taken to be those that start with a small
    // letter; other lines are passed over. The name is the part before the first blank, or the
    // whole line if there is none.
    if (!line.empty() && line[0] >= 'a' && line[0] <= 'z') listed.push_back(line.substr(0, line.find(' ')));
  }
  std::vector<std::string> names;
  // The end of the names is marked by a null pointer, not by a count. The checks below ask for the
  // index -1, the first one behind the end and one far beyond it.
  for (int i = 0; psdrv_call_name(i) != nullptr; ++i) names.emplace_back(psdrv_call_name(i));
  EXPECT_EQ(names, listed);
  EXPECT_EQ(psdrv_call_name(-1), nullptr);
  EXPECT_EQ(psdrv_call_name(static_cast<int>(names.size())), nullptr);
  EXPECT_EQ(psdrv_call_name(static_cast<int>(names.size()) + 1000), nullptr);
}

// The proposal ignores case, although a call's name does not: "Polyline" is among the faulty lines
// above, yet "POLYLINE" leads to polyline. A null pointer means that no name is near enough, and
// empty and null input give the same answer.
TEST(CallNames, TheNearestNameIsPsdrvsProposal) {
  EXPECT_STREQ(psdrv_nearest_call_name("polylin"), "polyline");
  EXPECT_STREQ(psdrv_nearest_call_name("POLYLINE"), "polyline");
  EXPECT_STREQ(psdrv_nearest_call_name("close_workstaton"), "close_workstation");
  EXPECT_EQ(psdrv_nearest_call_name("zzzzzzzzzz"), nullptr);
  EXPECT_EQ(psdrv_nearest_call_name(""), nullptr);
  EXPECT_EQ(psdrv_nearest_call_name(nullptr), nullptr);
}

// A good line clears the message. A faulty one gives 1 and prints nothing, while a null line is a
// failure of the call itself: it gives -1 and is printed too.
TEST(CheckLine, ChecksWithoutADriver) {
  char message[PSDRV_MESSAGE_SIZE];
  EXPECT_EQ(psdrv_check_line("polyline pts=1,2", message, sizeof message), 0);
  EXPECT_STREQ(message, "");
  EXPECT_EQ(psdrv_check_line("polyline pts=1", message, sizeof message), 1);
  EXPECT_STREQ(message, "field pts=: x,y pairs are needed, but 1 number is given");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(psdrv_check_line(nullptr, message, sizeof message), -1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "psdrv: psdrv_check_line: the line is NULL\n");
  EXPECT_STREQ(message, "psdrv_check_line: the line is NULL");
}

// The return value is the length of the whole message, even when the buffer is too small or
// absent. A host can therefore ask with a null buffer and size 0 first and then provide that
// length and one byte more.
TEST_F(ApiTest, TheLastMessageIsTheLastFailures) {
  load();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(psdrv_map_drive('1', dir_.path().c_str()), -1);
  ::testing::internal::GetCapturedStderr();
  const std::string expected = "psdrv_map_drive: a drive letter is A to Z";
  char message[PSDRV_MESSAGE_SIZE];
  EXPECT_EQ(psdrv_last_message(message, sizeof message), expected.size());
  EXPECT_EQ(message, expected);
  // Nine bytes hold eight characters and the terminator, which cuts the message to "psdrv_ma".
  char cut[9];
  EXPECT_EQ(psdrv_last_message(cut, sizeof cut), expected.size());
  EXPECT_STREQ(cut, "psdrv_ma");
  EXPECT_EQ(psdrv_last_message(nullptr, 0), expected.size());
  // A good call leaves it.
  ASSERT_EQ(psdrv_map_drive('D', dir_.path().c_str()), 0);
  psdrv_last_message(message, sizeof message);
  EXPECT_EQ(message, expected);
}

}  // namespace
}  // namespace psdrv::test
