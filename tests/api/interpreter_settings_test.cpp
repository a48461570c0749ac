// The resident interpreter as a library host chooses it: Ghostscript with
// its device and output file, or none; the outputs that are no file of
// their own and those that would start a program; no change under a
// document on the interpreter; and the interpreter's messages as psdrv
// shows them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <psdrv/psdrv.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "api_fixture.h"
#include "run_program.h"

namespace psdrv::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// GTEST_SKIP returns from the function it stands in, so this must be a macro used in the test body
// itself: inside a helper function it would leave only the helper, and the test would run on. The
// do/while makes the use one statement that takes its own semicolon.
#define PSDRV_SKIP_WITHOUT_LIBGS()                                         \
  do {                                                                     \
    if (!PSDRV_TEST_GHOSTSCRIPT) GTEST_SKIP() << "built without Ghostscript's library"; \
  } while (false)

// The text is expected to end with a line feed, as kFailingScript does: "a\nb\n" gives "a" and
// "b", with the line feeds dropped, so that each element can go straight to psdrv_call_line, which
// takes one line without a line feed.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// Gives the text up to its terminator; the length that psdrv_last_message returns is not needed
// here, because the buffer has the library's own message size.
std::string last_message() {
  char message[PSDRV_MESSAGE_SIZE];
  psdrv_last_message(message, sizeof message);
  return message;
}

// The alerts a test saw, each answered with button 1.
int note_alert(void* context, const char* alert, int) {
  // The context is the vector the test gave to psdrv_set_alert_handler, so it has to outlive the
  // calls that can raise an alert. The push makes a std::string of the text, which a test can read
  // after the handler has returned.
  static_cast<std::vector<std::string>*>(context)->push_back(alert);
  return 1;
}

// Fixture for tests that choose an interpreter with set(), print through it by script lines and
// then look at the output file, at err_ or at the text taken from the interpreter. Tests call
// load() themselves, since the settings need a loaded driver.
class Interpreter : public ApiTest {
 protected:
  // Expects the line to be accepted and returns the driver's own result, which is a separate
  // matter: an open that the driver refuses still returns 0 from psdrv_call_line and shows its
  // failure as reply.result 0.
  int16_t line(const std::string& text) {
    psdrv_reply reply{};
    char message[PSDRV_MESSAGE_SIZE];
    EXPECT_EQ(psdrv_call_line(text.c_str(), &reply, message, sizeof message), 0) << message;
    return reply.result;
  }
  // A page with one line of text, through the interpreter.
  int16_t print_page(const std::string& words) {
    // The result of the open goes back to the caller, and after a failed open no further call is
    // made. The test for "none" relies on this: it expects 0 here and exactly one alert.
    const int16_t opened = line("open_workstation port=interpreter");
    if (opened != 1) return opened;
    line("set_character_height_points int=24");
    // The words are put between the quotes as they are, so a quote or backslash in them would need
    // the script's escapes.
    line("graphic_text pts=300,300 int=\"" + words + "\"");
    line("update_workstation");
    line("close_workstation");
    return opened;
  }
  // Standard error is captured around this one call only, so err_ holds exactly what the call
  // printed and can be compared whole. A null device or output is passed on as null, which leaves
  // the choice to the library.
  int set(const char* name, const char* device, const char* output) {
    ::testing::internal::CaptureStderr();
    const int result = psdrv_set_interpreter(name, device, output);
    err_ = ::testing::internal::GetCapturedStderr();
    return result;
  }
  // Empties the interpreter's text by taking parts until none is left. Each part is appended by
  // its returned length, so the result does not depend on where the text was divided.
  std::string take_text(std::size_t size = PSDRV_MESSAGE_SIZE) {
    std::string text;
    std::vector<char> buffer(size);
    int n;
    while ((n = psdrv_take_interpreter_text(buffer.data(), buffer.size())) > 0) {
      // The returned count must match the length up to the terminator: the part is terminated and
      // holds no zero byte.
      EXPECT_EQ(static_cast<std::size_t>(n), std::string(buffer.data()).size());
      text.append(buffer.data(), static_cast<std::size_t>(n));
    }
    // Tells the two ends of the loop apart: 0 means that no text is left, while a negative value,
    // such as the -1 without a driver, is a failure.
    EXPECT_EQ(n, 0);
    return text;
  }

  // What the last set() printed to standard error; each call replaces it.
  std::string err_;
};

TEST_F(Interpreter, GhostscriptWritesWithTheDeviceAndFileChosen) {
  PSDRV_SKIP_WITHOUT_LIBGS();
  load();
  const std::string output = dir_.at("page.txt");
  ASSERT_EQ(set("ghostscript", "txtwrite", output.c_str()), 0) << err_;
  ASSERT_EQ(print_page("Through the interpreter"), 1);
  EXPECT_THAT(dir_.read("page.txt"), HasSubstr("Through the interpreter"));
  EXPECT_EQ(psdrv_output_failed(), 0);
}

// The first load chooses another device and file, so the second one shows that a choice does not
// outlast its load.
TEST_F(Interpreter, EachLoadStartsWithPdfwriteIntoPsdrvPdf) {
  PSDRV_SKIP_WITHOUT_LIBGS();
  load();
  ASSERT_EQ(set("ghostscript", "txtwrite", dir_.at("page.txt").c_str()), 0) << err_;
  load();
  char here[4096];
  // The default output has no directory in its name, so the test moves into its own directory to
  // have PSDRV.PDF written there.
  ASSERT_NE(::getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
  const int16_t opened = print_page("Default");
  // The working directory belongs to the whole test process. It is restored before the result of
  // the open is asserted, because a failed ASSERT returns at once and would leave later tests in
  // this directory.
  EXPECT_EQ(::chdir(here), 0);
  ASSERT_EQ(opened, 1);
  EXPECT_THAT(dir_.read("PSDRV.PDF"), StartsWith("%PDF-"));
  EXPECT_FALSE(dir_.exists("page.txt"));
}

// Needs no skip: "none" can be chosen with or without Ghostscript's library.
TEST_F(Interpreter, NoneMakesTheOpenFailWithTheNotInstalledAlert) {
  load();
  std::vector<std::string> alerts;
  ASSERT_EQ(psdrv_set_alert_handler(note_alert, &alerts), 0);
  ASSERT_EQ(set("none", nullptr, nullptr), 0) << err_;
  EXPECT_EQ(print_page("Nowhere"), 0);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_THAT(alerts[0], HasSubstr("Your PostScript DOS device driver has"));
}

// Outputs that are no file of their own, and those that start a program.
const char* const kRefusedOutputs[] = {
    "",           "-",          "%stdout",        "%stdout%",          "%stderr",
    "/dev/stdout", "/dev/stderr", "/dev/fd/1",     "/proc/self/fd/1",  "/proc/thread-self/fd/2",
    "|lpr",       "%pipe%lpr",
};

// A good choice is made first, then each refused output is tried with a null device. The page
// printed afterwards must still reach kept.txt as plain text, so a refusal changes neither the
// file nor the device.
TEST_F(Interpreter, RefusesWhatIsNoFileAndKeepsTheChoiceBefore) {
  PSDRV_SKIP_WITHOUT_LIBGS();
  load();
  const std::string output = dir_.at("kept.txt");
  ASSERT_EQ(set("ghostscript", "txtwrite", output.c_str()), 0) << err_;
  for (const char* refused : kRefusedOutputs) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(set("ghostscript", nullptr, refused), -1);
    EXPECT_THAT(err_, StartsWith("psdrv: psdrv_set_interpreter: the output file '"));
    EXPECT_THAT(last_message(), HasSubstr("cannot be used: it "));
  }
  ASSERT_EQ(print_page("Kept"), 1);
  EXPECT_THAT(dir_.read("kept.txt"), HasSubstr("Kept"));
}

// The messages are compared whole, so each refusal prints one line and nothing else. The cases
// hold in a build without the library too, which means that an empty device is reported before the
// absence of the library.
TEST_F(Interpreter, RefusesOtherNamesAndFieldsThatDoNotFit) {
  load();
  struct Case {
    const char* name;
    const char* device;
    const char* output;
    const char* message;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "the name is NULL (ghostscript or none)"},
      {"gs", nullptr, nullptr, "the interpreter is ghostscript or none, not 'gs'"},
      {"Ghostscript", nullptr, nullptr, "the interpreter is ghostscript or none, not 'Ghostscript'"},
      {"none", "pdfwrite", nullptr, "none takes no device and no output file (give NULL)"},
      {"none", nullptr, "X.PDF", "none takes no device and no output file (give NULL)"},
      {"ghostscript", "", nullptr, "the device is empty (NULL gives pdfwrite)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(set(c.name, c.device, c.output), -1);
    EXPECT_EQ(err_, std::string("psdrv: psdrv_set_interpreter: ") + c.message + "\n");
  }
  if (!PSDRV_TEST_GHOSTSCRIPT) {
    EXPECT_EQ(set("ghostscript", nullptr, nullptr), -1);
    EXPECT_THAT(err_, HasSubstr("built without Ghostscript's library"));
  }
  // Without a driver the setting fails, and taking text gives -1 rather than the 0 that stands for
  // no text.
  psdrv_unload();
  EXPECT_EQ(set("none", nullptr, nullptr), -1);
  EXPECT_THAT(err_, HasSubstr("psdrv_set_interpreter: no driver is loaded"));
  char text[16];
  EXPECT_EQ(psdrv_take_interpreter_text(text, sizeof text), -1);
}

// The refused change comes between the text and the end of the page, so first.txt shows that the
// open document finishes on the interpreter it started with.
TEST_F(Interpreter, DoesNotChangeUnderADocumentOnTheInterpreter) {
  PSDRV_SKIP_WITHOUT_LIBGS();
  load();
  ASSERT_EQ(set("ghostscript", "txtwrite", dir_.at("first.txt").c_str()), 0) << err_;
  ASSERT_EQ(line("open_workstation port=interpreter"), 1);
  line("set_character_height_points int=24");
  line("graphic_text pts=300,300 int=\"First\"");
  EXPECT_EQ(set("none", nullptr, nullptr), -1);
  EXPECT_THAT(err_, HasSubstr("a document is open on the resident interpreter; close its "
                              "workstation first"));
  line("update_workstation");
  line("close_workstation");
  EXPECT_THAT(dir_.read("first.txt"), HasSubstr("First"));

  // A document on a file is not the interpreter's.
  ASSERT_EQ(line("open_workstation file=\"" + dir_.at("FILE.PS") + "\""), 1);
  // This change is made while the document on FILE.PS is still open, and it takes effect for the
  // next document on the interpreter.
  EXPECT_EQ(set("ghostscript", "txtwrite", dir_.at("second.txt").c_str()), 0) << err_;
  line("close_workstation");
  ASSERT_EQ(print_page("Second"), 1);
  EXPECT_THAT(dir_.read("second.txt"), HasSubstr("Second"));
}

// A drawing placed on the page writes a line with a control sequence and
// calls a name that nothing defines: the job fails with a processing error.
constexpr char kFailingDrawing[] =
    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n"
    "(\\033[31mred) print (\\n) print flush psdrvnosuchname\n";

// The path passes two levels of escapes: the four backslashes here are two in the script line, and
// the script's string makes them one, giving E:\BAD.EPS. Drive E must be mapped to the directory
// of the drawing before these lines run.
constexpr char kFailingScript[] =
    "open_workstation port=interpreter\n"
    "include_postscript_file int=1,0,0,\"E:\\\\BAD.EPS\" pts=300,300,1000,1000\n"
    "update_workstation\n"
    "close_workstation\n";

// The same failing script runs first through the psdrv program and then through the library. What
// the program prints behind its prefix is the expected value for the text the library hands out.
TEST_F(Interpreter, ItsTextAfterAProcessingErrorIsWhatPsdrvShows) {
  PSDRV_SKIP_WITHOUT_LIBGS();
  dir_.make_dir("art");
  dir_.write("art/BAD.EPS", kFailingDrawing);
  dir_.write("failing.calls", kFailingScript);
  const ProgramRun run = run_program({PSDRV_BINARY, "--driver-dir", PSDRV_SOURCE_DRIVER_DIR,
                                      "--drive", "E=" + dir_.at("art"), "--interpreter-output",
                                      dir_.at("psdrv.pdf"), "failing.calls"},
                                     dir_.path());
  ASSERT_EQ(run.status, 1) << run.err;
  std::string shown;
  const std::string prefix = "psdrv: interpreter: ";
  // Joins the interpreter's lines without their prefix but with their line feeds. The prefix is 20
  // characters, so for "psdrv: interpreter: ab" at 0 the line feed is at 22 and 22 + 1 - 0 - 20 =
  // 3 characters are kept: "ab" and the line feed.
  for (std::size_t at = run.err.find(prefix); at != std::string::npos;
       at = run.err.find(prefix, at + 1)) {
    const std::size_t end = run.err.find('\n', at);
    shown += run.err.substr(at + prefix.size(), end + 1 - at - prefix.size());
  }
  ASSERT_THAT(shown, HasSubstr("psdrvnosuchname"));
  EXPECT_THAT(shown, HasSubstr("?[31mred\n")) << "a control character shows as '?'";

  load();
  std::vector<std::string> alerts;
  ASSERT_EQ(psdrv_set_alert_handler(note_alert, &alerts), 0);
  ASSERT_EQ(psdrv_map_drive('E', dir_.at("art").c_str()), 0);
  ASSERT_EQ(set("ghostscript", nullptr, dir_.at("library.pdf").c_str()), 0) << err_;
  // The document reaches the interpreter in blocks: the error is known
  // when the block that holds the drawing has gone.
  for (const std::string& call : lines_of(kFailingScript)) line(call);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_THAT(alerts[0], HasSubstr("PostScript processing error!"));
  // A new choice of interpreter keeps the text of the one it replaces.
  ASSERT_EQ(set("ghostscript", "txtwrite", dir_.at("next.txt").c_str()), 0) << err_;
  EXPECT_EQ(take_text(), shown);
  EXPECT_EQ(take_text(), "") << "the text is taken";
}

// Runs the same failing job once for each buffer size. The first size gives the text in the
// largest parts, and the smaller sizes must add up to that same text.
TEST_F(Interpreter, ItsTextComesInWholeLinesThatFitTheBuffer) {
  PSDRV_SKIP_WITHOUT_LIBGS();
  dir_.make_dir("art");
  dir_.write("art/BAD.EPS", kFailingDrawing);
  const std::vector<std::string> calls = lines_of(kFailingScript);
  std::string whole;
  for (const std::size_t size : {std::size_t{PSDRV_MESSAGE_SIZE}, std::size_t{24}, std::size_t{2}}) {
    SCOPED_TRACE(size);
    load();
    ASSERT_EQ(psdrv_set_alert_handler([](void*, const char*, int) { return 1; }, nullptr), 0);
    ASSERT_EQ(psdrv_map_drive('E', dir_.at("art").c_str()), 0);
    ASSERT_EQ(set("ghostscript", nullptr, dir_.at("out.pdf").c_str()), 0) << err_;
    for (const std::string& call : calls) line(call);
    std::vector<char> buffer(size);
    std::string text;
    int n;
    while ((n = psdrv_take_interpreter_text(buffer.data(), size)) > 0) {
      const std::string part(buffer.data(), static_cast<std::size_t>(n));
      // A part ends with a line feed unless a line alone is longer than the room.
      if (part.size() < size - 1) {
        // With a size of 24 there is room for 23 characters, so a part of 22 or fewer was not cut
        // for want of room and must end its line. With a size of 2 each part is one character, and
        // this check does not apply.
        EXPECT_EQ(part.back(), '\n') << part;
      }
      text += part;
    }
    if (whole.empty()) whole = text;
    EXPECT_EQ(text, whole);
    // Ends the session, so that the next size starts from a fresh load with only its own job's
    // text.
    psdrv_unload();
  }
  EXPECT_THAT(whole, HasSubstr("psdrvnosuchname"));
  // Nothing is taken into a buffer without room.
  load();
  char none = 'x';
  // One byte has room for the terminator alone. The result is 0, as for no text, so a loop that
  // takes until 0 ends at once with such a buffer.
  EXPECT_EQ(psdrv_take_interpreter_text(&none, 1), 0);
  EXPECT_EQ(none, '\0');
  EXPECT_EQ(psdrv_take_interpreter_text(nullptr, 0), 0);
}

// The variable is needed only while the driver loads: the settings made after unsetenv are still
// recorded, and later tests do not inherit it.
TEST_F(Interpreter, TheChoiceIsRecordedAsPsdrvsOptions) {
  PSDRV_SKIP_WITHOUT_LIBGS();
  setenv("PSDRV_RECORD", dir_.at("calls.txt").c_str(), 1);
  load();
  unsetenv("PSDRV_RECORD");
  ASSERT_EQ(set("ghostscript", "txtwrite", dir_.at("it's.txt").c_str()), 0) << err_;
  ASSERT_EQ(set("none", nullptr, nullptr), 0) << err_;
  psdrv_unload();
  const std::string calls = dir_.read("calls.txt");
  // The options are written for a shell. The apostrophe in it's.txt closes the quoted string,
  // follows as \' and opens a new one, which gives 'it'\''s.txt' at the end of the path.
  EXPECT_THAT(calls, HasSubstr("# option: --interpreter ghostscript\n"
                               "# option: --interpreter-device 'txtwrite'\n"
                               "# option: --interpreter-output '" +
                               dir_.at("it") + "'\\''s.txt'\n"
                               "# option: --interpreter none\n"));
}

}  // namespace
}  // namespace psdrv::test
