// Port type 3 through the psdrv program: documents printed straight to PDF,
// PNG and text by the resident interpreter on Ghostscript's library, its
// errors, and the run without an interpreter.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "interpreter_notes.h"
#include "options.h"
#include "report_lines.h"
#include "psdrv_fixture.h"
#include "support/render.h"

namespace psdrv::host {
namespace {

namespace fs = std::filesystem;

// Open workstation: letter, the port type in the low byte of int_in[11].
std::string open_call(const char* page_and_port) {
  return std::string("open_workstation ctl6=1 int=1,1,1,1,1,1,1,1,1,1,0,") + page_and_port + "\n";
}

// Two pages, each with one line across it, and the close.
const std::string kTwoPages =
    "polyline pts=300,300,2250,3000\n"
    "update_workstation\n"
    "form_advance\n"
    "polyline pts=300,3000,2250,300\n"
    "update_workstation\n"
    "close_workstation\n";

// What a site adds to the preamble: a page mark that calls a name nothing
// defines.
const std::string kUndefinedMark = "yaxdict begin /UserSoP { psdrvnosuchname } def end\n";

// Skips a test that needs the interpreter on Ghostscript's library.
#define PSDRV_SKIP_WITHOUT_LIBGS()                                      \
  do {                                                                  \
    if (!kGhostscriptBuilt) {                                           \
      GTEST_SKIP() << "psdrv was built without Ghostscript's library"; \
    }                                                                   \
  } while (false)

class InterpreterPort : public PsdrvBinary {
 protected:

  // A driver directory with the shipped files and a preamble that ends with
  // what a site added.
  std::string site_driver_dir(const std::string& addition) {
    const fs::path driver = copy_driver_dir("site-driver");
    write_file(driver / "ps2.pre", read_file(driver / "ps2.pre") + addition);
    return driver.string();
  }

  // Standard output holds reply lines and nothing else.
  static void expect_only_replies(const RunResult& r, std::size_t calls) {
    const std::vector<std::string> lines = split_lines(r.out);
    EXPECT_EQ(lines.size(), calls) << r.out;
    for (const std::string& line : lines) EXPECT_TRUE(line.starts_with("reply ")) << line;
  }
};

TEST_F(InterpreterPort, TwoPagesBecomeAPdfOfTwoLetterPages) {
  PSDRV_SKIP_WITHOUT_LIBGS();
  const RunResult r = run({"--replies"}, open_call("0x0003") + kTwoPages);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  expect_only_replies(r, 7);
  EXPECT_TRUE(r.out.starts_with("reply 1 result=1 handle=1 ")) << r.out;

  // pdfwrite into PSDRV.PDF in the current directory, the defaults.
  ASSERT_TRUE(fs::exists(dir_ / "PSDRV.PDF"));
  EXPECT_TRUE(read_file(dir_ / "PSDRV.PDF").starts_with("%PDF-"));
  psdrv::test::RenderOptions options;
  options.dpi = 72;
  options.default_paper = "a4";  // so that letter can only come from the PDF
  options.check_stacks = false;
  const psdrv::test::RenderResult pdf =
      psdrv::test::render_postscript_file((dir_ / "PSDRV.PDF").string(), options);
  ASSERT_TRUE(pdf.ok) << pdf.log;
  ASSERT_EQ(pdf.pages.size(), 2u);
  for (const psdrv::test::RasterPage& page : pdf.pages) {
    EXPECT_EQ(page.width(), 612);
    EXPECT_EQ(page.height(), 792);
  }
  EXPECT_TRUE(psdrv::test::ink_at(pdf.pages[0], 300, 300, psdrv::test::PageTurn::kPortrait, 2));
  EXPECT_TRUE(psdrv::test::ink_at(pdf.pages[1], 300, 3000, psdrv::test::PageTurn::kPortrait, 2));
}

TEST_F(InterpreterPort, PnggrayWritesOnePngAPage) {
  PSDRV_SKIP_WITHOUT_LIBGS();
  // The header's port index 5 is the interpreter; 0x00FF keeps it.
  const RunResult r = run({"--port-index", "5", "--interpreter-device", "pnggray",
                           "--interpreter-output", "page-%d.png"},
                          open_call("0x00FF") + kTwoPages);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  for (const char* page : {"page-1.png", "page-2.png"}) {
    EXPECT_EQ(png_size(dir_ / page), (PngSize{612, 792})) << page;
  }
  EXPECT_FALSE(fs::exists(dir_ / "page-3.png"));
  EXPECT_FALSE(fs::exists(dir_ / "PSDRV.PDF"));
}

TEST_F(InterpreterPort, TextReadsBackThroughTxtwrite) {
  PSDRV_SKIP_WITHOUT_LIBGS();
  // Graphic text on the first page, line-printer text on the second.
  const std::string pages =
      "graphic_text pts=300,600 int=\"Printed through the interpreter\"\n"
      "update_workstation\n"
      "form_advance\n"
      "alpha_text_output int=\"Second page in line printer text\",13,10\n"
      "close_workstation\n";
  const RunResult r = run({"--interpreter-device", "txtwrite", "--interpreter-output", "pages.txt"},
                          open_call("0x0003") + pages);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const std::string text = read_file(dir_ / "pages.txt");
  const std::size_t first = text.find("Printed through the interpreter");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_NE(text.find("Second page in line printer text", first), std::string::npos) << text;
}

TEST_F(InterpreterPort, APostScriptErrorShowsTheAlertWithTheInterpretersText) {
  PSDRV_SKIP_WITHOUT_LIBGS();
  // A second document after the failed one: the output stays off.
  const RunResult r = run({"--replies", "--driver-dir", site_driver_dir(kUndefinedMark)},
                          open_call("0x0003") + kTwoPages + open_call("0x0003"));
  EXPECT_EQ(r.status, 1) << r.err;
  expect_only_replies(r, 8);
  EXPECT_EQ(r.out.find("undefined"), std::string::npos) << "nothing of Ghostscript's on stdout";
  EXPECT_TRUE(split_lines(r.out).back().starts_with("reply 1 result=0 handle=0 ")) << r.out;

  const std::size_t alert = r.err.find("PostScript processing error!");
  ASSERT_NE(alert, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("PostScript processing error!", alert + 1), std::string::npos)
      << "one alert: the rest of the run writes nothing\n"
      << r.err;
  const std::size_t why = r.err.find("psdrv: interpreter: ");
  ASSERT_NE(why, std::string::npos) << r.err;
  EXPECT_GT(why, alert) << "the interpreter's text follows the alert";
  const std::string why_line = r.err.substr(why, r.err.find('\n', why) - why);
  EXPECT_NE(why_line.find("undefined"), std::string::npos) << why_line;
  EXPECT_NE(why_line.find("psdrvnosuchname"), std::string::npos) << why_line;
  EXPECT_NE(r.err.find("psdrv: an output failure switched the output off"), std::string::npos);
}

TEST_F(InterpreterPort, ADocumentRefusedOnItsSecondPageLeavesItsFirstInTheOutputFile) {
  PSDRV_SKIP_WITHOUT_LIBGS();
  // A drawing placed on page 2 calls a name that nothing defines: the
  // interpreter stops the job there, when the document has landed.
  fs::create_directory(dir_ / "art");
  write_file(dir_ / "art" / "BAD.EPS", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\npsdrvnosuchname\n");
  const std::string script = open_call("0x0003") +
                             "polyline pts=300,300,2250,3000\nupdate_workstation\nform_advance\n"
                             "include_postscript_file int=1,0,0,\"E:\\\\BAD.EPS\" pts=300,300,1000,1000\n"
                             "polyline pts=300,3000,2250,300\nupdate_workstation\nclose_workstation\n";
  const RunResult r = run({"--drive", "E=" + (dir_ / "art").string()}, script);
  EXPECT_EQ(r.status, 1) << r.err;
  const std::size_t alert = r.err.find("psdrv: printer alert (icon 3):\n    PostScript processing error!\n");
  ASSERT_NE(alert, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("psdrv: printer alert", alert + 1), std::string::npos) << "one alert\n" << r.err;
  EXPECT_NE(r.err.find("psdrv: interpreter: ", alert), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("psdrvnosuchname"), std::string::npos) << r.err;

  // What reached the output file: the first page, as it was drawn.
  ASSERT_TRUE(fs::exists(dir_ / "PSDRV.PDF"));
  psdrv::test::RenderOptions options;
  options.check_stacks = false;
  const psdrv::test::RenderResult pdf = psdrv::test::render_postscript_file((dir_ / "PSDRV.PDF").string(), options);
  ASSERT_TRUE(pdf.ok) << pdf.log;
  ASSERT_EQ(pdf.pages.size(), 1u);
  EXPECT_TRUE(psdrv::test::ink_at(pdf.pages[0], 1275, 1650, psdrv::test::PageTurn::kPortrait, 2));
}

// A document on port type 3 that places one drawing from drive E, made of
// `body`, then draws a line across the page and shows it.
std::string placing(const std::string& body, const fs::path& art) {
  fs::create_directories(art);
  write_file(art / "DOC.EPS", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n" + body + "\n");
  return open_call("0x0003") +
         "include_postscript_file int=1,0,0,\"E:\\\\DOC.EPS\" pts=300,300,1000,1000\n"
         "polyline pts=300,300,2250,3000\n"
         "update_workstation\nclose_workstation\n";
}

// A document cannot send the interpreter's output anywhere else, psdrv's
// standard output above all: the replies stay alone there, and the page is
// in the output file the host chose.
TEST_F(InterpreterPort, ADocumentCannotMoveTheInterpretersOutput) {
  PSDRV_SKIP_WITHOUT_LIBGS();
  const RunResult r =
      run({"--replies", "--drive", "E=" + (dir_ / "art").string()},
          placing("<< /OutputFile (%stdout) >> setpagedevice", dir_ / "art"));
  EXPECT_EQ(r.status, 0) << r.err;
  expect_only_replies(r, 5);
  EXPECT_EQ(r.out.find("%PDF"), std::string::npos);
  psdrv::test::RenderOptions options;
  options.check_stacks = false;
  const psdrv::test::RenderResult pdf =
      psdrv::test::render_postscript_file((dir_ / "PSDRV.PDF").string(), options);
  ASSERT_TRUE(pdf.ok) << pdf.log;
  ASSERT_EQ(pdf.pages.size(), 1u);
  EXPECT_TRUE(psdrv::test::ink_at(pdf.pages[0], 1275, 1650, psdrv::test::PageTurn::kPortrait, 2));
}

// psdrv's own standard streams are no output file of the interpreter,
// under any name.
TEST_F(InterpreterPort, TheStandardStreamsAreNoOutputFile) {
  PSDRV_SKIP_WITHOUT_LIBGS();
  fs::create_symlink(io_ / "stdout", dir_ / "OUT.PDF");
  for (const std::string& name : {std::string("/dev/stdout"), std::string("/proc/self/fd/1"),
                                  std::string("OUT.PDF")}) {
    SCOPED_TRACE(name);
    const RunResult r = run({"--interpreter-output", name}, open_call("0x0003") + kTwoPages);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("--interpreter-output"), std::string::npos) << r.err;
  }
}

// The document may write and delete files in its temporary directory only,
// which is its job's own: the user's temporary files stay as they were,
// and nothing is left behind.
TEST_F(InterpreterPort, ADocumentCannotTouchTheUsersTemporaryFiles) {
  PSDRV_SKIP_WITHOUT_LIBGS();
  fs::create_directories(dir_ / "tmp");
  write_file(dir_ / "tmp" / "keep", "the user's file");
  const std::string victim = (dir_ / "tmp" / "keep").string();
  const std::string made = (dir_ / "tmp" / "made").string();
  RunOptions options;
  options.input = placing("mark { (" + victim + ") deletefile } stopped cleartomark\n"
                          "mark { (" + victim + ") (w) file closefile } stopped cleartomark\n"
                          "mark { (" + made + ") (w) file closefile } stopped cleartomark",
                          dir_ / "art");
  options.environment = {{"TMPDIR", (dir_ / "tmp").string()}};
  const RunResult r = run({"--drive", "E=" + (dir_ / "art").string()}, options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir_ / "tmp" / "keep"), "the user's file");
  EXPECT_EQ(file_names(dir_ / "tmp"), std::vector<std::string>{"keep"});
}

// A document that loops for ever is ended after the interpreter's time
// limit, as a processing error with its alert.
TEST_F(InterpreterPort, AJobBeyondTheTimeLimitEndsAsAProcessingError) {
  PSDRV_SKIP_WITHOUT_LIBGS();
  RunOptions options;
  options.input = placing("{} loop", dir_ / "art");
  options.time_bound = 30;
  const RunResult r = run({"--interpreter-timeout", "1", "--drive", "E=" + (dir_ / "art").string()},
                          options);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("PostScript processing error!"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("psdrv: interpreter: the job kept the interpreter busy for more than 1 "
                       "second (the interpreter's time limit) and was ended"),
            std::string::npos)
      << r.err;
}

// The user's interrupt ends such a job too: psdrv stops, without an alert.
TEST_F(InterpreterPort, AnInterruptEndsAJobThatLoops) {
  PSDRV_SKIP_WITHOUT_LIBGS();
  RunOptions options;
  options.input = placing("{} loop", dir_ / "art");
  options.time_bound = 30;
  options.signal = SIGINT;
  options.signal_when = [](pid_t psdrv) {
    for (const pid_t worker : children_named(psdrv, "psdrv-interpreter")) {
      if (cpu_seconds_of(worker) > 0.3) return true;
    }
    return false;
  };
  const RunResult r = run({"--drive", "E=" + (dir_ / "art").string()}, options);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 128 + SIGINT) << r.err;
  EXPECT_EQ(r.err.find("printer alert"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("psdrv: interpreter: the job was ended at the user's interrupt"),
            std::string::npos)
      << r.err;
  // The job runs its blocks as the driver sends them: the last at the close.
  EXPECT_NE(r.err.find("psdrv: interrupted at <stdin>:5\n"), std::string::npos) << r.err;
}

TEST_F(InterpreterPort, WithoutAnInterpreterTheOpenFails) {
  const RunResult r = run({"--replies", "--interpreter", "none"}, open_call("0x0003") + kTwoPages);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(r.out.starts_with("reply 1 result=0 handle=0 int= pts=\n")) << r.out;
  EXPECT_NE(r.err.find("Your PostScript DOS device driver has"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("psdrv: interpreter: "), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "PSDRV.PDF"));
}

// Answers every alert with button 1 and counts them.
class AnswerOne final : public AlertService {
 public:
  int shown = 0;
  void show(AlertBlock& block) override {
    ++shown;
    block.int_out[0] = 1;
  }
};

TEST(InterpreterNotes, FollowEveryAlertLineByLineWithoutControlCharacters) {
  AnswerOne answers;
  std::ostringstream report;
  std::string text = "first line\r\n\nsecond \x1b[31mred\x07\tend";
  InterpreterNotes notes(answers, [&] { return std::exchange(text, std::string()); }, report);
  std::int16_t int_in[1] = {1};
  std::int16_t int_out[1] = {0};
  AlertBlock block;
  block.int_in = int_in;
  block.int_out = int_out;
  notes.show(block);
  EXPECT_EQ(answers.shown, 1);
  EXPECT_EQ(int_out[0], 1);
  const std::string expected =
      "psdrv: interpreter: first line\n"
      "psdrv: interpreter: second ?[31mred?\tend\n";
  EXPECT_EQ(report.str(), expected);
  notes.print();
  EXPECT_EQ(report.str(), expected) << "nothing new, nothing printed";
}

// Controls of the C1 range reach no terminal either: a single byte 9Bh is
// a control sequence's start to a terminal of 8-bit characters, and U+009B
// in UTF-8 to some others. Text in UTF-8 is kept.
TEST(ShownLine, ControlsOfBothRangesBecomeQuestionMarks) {
  struct Case {
    const char* line;
    const char* shown;
  };
  const Case cases[] = {
      {"\x9b[32mgreen", "?[32mgreen"},
      {"\xc2\x9b[33m\xc2\x80\xc2\x9f", "?[33m??"},
      {"\x80\x85\x8d\x90\x9f", "?????"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x96\xa8", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x96\xa8"},
      {"\xc2\xa0nbsp \xe9t\xe9", "\xc2\xa0nbsp \xe9t\xe9"},  // no-break space; Latin-1 letters
      {"cut \xe2\x82", "cut \xe2?"},                       // a sequence cut short
      {"\xc0\x9b overlong", "\xc0? overlong"},
      {"\x1b[31m\x07\x7f\tend", "?[31m??\tend"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(shown_line(c.line), c.shown);
  }
}

// Through Ghostscript: what a document prints reaches standard error with
// no control in it.
TEST_F(InterpreterPort, TheInterpretersTextReachesTheTerminalWithoutControls) {
  PSDRV_SKIP_WITHOUT_LIBGS();
  fs::create_directory(dir_ / "art");
  write_file(dir_ / "art" / "SAY.EPS",
             "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n"
             "(\\233[32mgreen \\302\\233[33mmore \\033[0m\\n) print flush psdrvnosuchname\n");
  const std::string script = open_call("0x0003") +
                             "include_postscript_file int=1,0,0,\"E:\\\\SAY.EPS\" "
                             "pts=300,300,1000,1000\nupdate_workstation\nclose_workstation\n";
  const RunResult r = run({"--drive", "E=" + (dir_ / "art").string()}, script);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("psdrv: interpreter: ?[32mgreen ?[33mmore ?[0m\n"), std::string::npos)
      << r.err;
  for (const char control : {'\x9b', '\x1b'}) {
    EXPECT_EQ(r.err.find(control), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace psdrv::host
