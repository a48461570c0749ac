// Alpha text byte for byte: the start-of-page line, runs, CR and LF, the
// commands, the line count that ends the page, escape 21, and the graphic
// text attributes given back at the end of each call.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/driver_state.h"
#include "document/save_level.h"
#include "text/text_fixture.h"

namespace psdrv::test {
namespace {

const char* const kTop = "/ah 0 def /av 3250 def\n";
// The text state of the first alpha run on the first page: Courier, 12
// points.
const char* const kFirstRunState =
    "/tface 0 def\n0 encfont\n/mpf true def\n1 sci\n/tszabs false def\n"
    "/txscale 1200 3 mul 72 div def /tyscale 1200 3 mul 72 div def\n"
    "/trotate 0 def\n/halign 0 def\n/valign 0 def\n/tunder false def\nsf\n";
const char* const kPageEnd = "%End page\nshowpage svobj restore gr\ngs /svobj save def\n%Begin page\nUserSoP\n";

std::vector<std::int16_t> operator+(std::vector<std::int16_t> a, const std::vector<std::int16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<std::int16_t> command(char c) { return {18, static_cast<std::int16_t>(c)}; }

class AlphaText : public TextTest {
 protected:
  void SetUp() override { open_text_document(); }
  // The first call of a page writes the start-of-page line and the text
  // state; later calls write only what they change.
  std::string start() { return alpha_text(text_codes("x")); }
};

TEST_F(AlphaText, RunsLinesAndReturns) {
  EXPECT_EQ(alpha_text(text_codes("Hello") + std::vector<std::int16_t>{13, 10} + text_codes("World")),
            crlf(std::string(kTop) + kFirstRunState + "(Hello) atext\nCR LF\n(World) atext\n"));
  EXPECT_EQ(state.page_marked, 1);
  EXPECT_EQ(alpha_text({'a', 9, 'b', 7, -5, 0, 'c', '(', ')', '\\', 127, 233}),
            crlf("(a b) atext\n(c\\(\\)\\\\\\177\\351) atext\n"))
      << "a tab is a blank; other control codes and negative words end the run and are dropped";
}

TEST_F(AlphaText, LineFeedAloneMarksNothing) {
  EXPECT_EQ(alpha_text({10}), crlf(std::string(kTop) + "LF\n"));
  EXPECT_EQ(state.page_marked, 0);
}

TEST_F(AlphaText, LongRunsAreFlushedAt128Bytes) {
  start();
  // A call holds at most 128 words; codes written as octal fill a run
  // sooner.
  std::string octal;
  for (int i = 0; i < 32; ++i) octal += "\\351";
  EXPECT_EQ(alpha_text(std::vector<std::int16_t>(40, 233)),
            crlf("(" + octal + ") atext\n(" + octal.substr(0, 32) + ") atext\n"));
  const std::vector<std::int16_t> octal_last = std::vector<std::int16_t>(126, 'b') + std::vector<std::int16_t>{200, 'c'};
  EXPECT_EQ(alpha_text(octal_last), crlf("(" + std::string(126, 'b') + "\\310) atext\n(c) atext\n"))
      << "the run is flushed once it holds 128 bytes or more";
  EXPECT_EQ(alpha_text(std::vector<std::int16_t>(128, 'a')), crlf("(" + std::string(128, 'a') + ") atext\n"));
}

TEST_F(AlphaText, EffectCommandsChooseTheRecord) {
  start();
  struct Step {
    char command;
    const char* written;  // with the run "x" that follows
  } steps[] = {
      {'0', "/tface 1 def\n1 encfont\nsf\n"},             // Courier-Bold
      {'2', "/tface 3 def\n3 encfont\nsf\n"},             // Courier-BoldOblique
      {'1', "/tface 2 def\n2 encfont\nsf\n"},             // Courier-Oblique
      {'4', "/tunder true def\n"},
      {'5', "/tunder false def\n"},
      {'3', "/tface 0 def\nsf\n"},
      {'E', ""},                                          // light: Courier has none
      {'F', ""},
      {'A', ""},                                          // no command: consumed, ignored
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.command);
    EXPECT_EQ(alpha_text(command(s.command) + text_codes("x")), crlf(std::string(s.written) + "(x) atext\n"));
  }
  EXPECT_EQ(alpha_text({'y', 18}), crlf("(y) atext\n")) << "18 as the last word has no command";
}

TEST_F(AlphaText, SuperscriptAndSubscriptAroundARun) {
  start();
  EXPECT_EQ(alpha_text(command('6') + text_codes("2") + command('6') + command('7') + text_codes("n")),
            crlf("0 20 translate\n/txscale 1200 3 mul 72 div def /tyscale 800 3 mul 72 div def\nsf\n(2) atext\n"
                 "0 -20 translate\n/txscale 1200 3 mul 72 div def /tyscale 1200 3 mul 72 div def\nsf\n(n) atext\n"))
      << "a second superscript-on writes nothing";
  EXPECT_EQ(alpha_text(command('8') + text_codes("i") + command('9') + command('9')),
            crlf("0 -10 translate\n/txscale 1200 3 mul 72 div def /tyscale 800 3 mul 72 div def\nsf\n(i) atext\n"
                 "0 10 translate\n"));
}

TEST_F(AlphaText, PitchAndDoubleWidth) {
  start();
  const auto size = [](const char* face, int x) {
    return std::string(face) + "/txscale " + std::to_string(x) +
           " 3 mul 72 div def /tyscale 1200 3 mul 72 div def\nsf\n(x) atext\n";
  };
  EXPECT_EQ(alpha_text(command('Y') + text_codes("x")), crlf(size("", 700)));
  EXPECT_EQ(alpha_text(command('C') + text_codes("x")), crlf(size("", 1300))) << "index 5 of the table";
  EXPECT_EQ(alpha_text(command('Z') + text_codes("x")), crlf(size("/tface 4 def\n4 encfont\n", 2400)));
  EXPECT_EQ(alpha_text(command('D') + text_codes("x")), crlf(size("", 1200)));
  EXPECT_EQ(alpha_text(command('X') + text_codes("x")), crlf(size("/tface 0 def\n", 1000)));
  EXPECT_EQ(alpha_text(command('W') + text_codes("x")), crlf(size("", 1200)));
}

TEST_F(AlphaText, SixtySixLinesEndThePage) {
  start();
  std::vector<std::int16_t> lines;
  for (int i = 0; i < 65; ++i) lines.push_back(10);
  EXPECT_EQ(alpha_text(lines).find("%End page"), std::string::npos);
  EXPECT_EQ(alpha_text({10, 'y'}),
            crlf(std::string("LF\n") + kPageEnd + kTop +
                 "/tface 0 def\n0 encfont\n/mpf true def\ncolmap 1 [0 0 0 ] put\n1 sci\n/tszabs false def\n"
                 "/txscale 1200 3 mul 72 div def /tyscale 1200 3 mul 72 div def\n"
                 "/trotate 0 def\n/halign 0 def\n/valign 0 def\n/tunder false def\nsf\n(y) atext\n"))
      << "the 66th line feed ends the page, the next character starts the new one";
}

TEST_F(AlphaText, FormFeedEndsThePage) {
  start();
  EXPECT_EQ(alpha_text({12}), crlf(kPageEnd));
  EXPECT_EQ(alpha_text({12}), crlf(kTop)) << "an unmarked page is not shown";
}

TEST_F(AlphaText, SkipWindowMovesDownOrEndsThePage) {
  start();
  EXPECT_EQ(written_by(5, {}, {0, 100, 0, 220}, 21), crlf("0 -150 translate /ah 0 def initclip\n"));
  EXPECT_EQ(state.alpha_lines_left, 63);
  EXPECT_EQ(written_by(5, {}, {0, 3100, 0, 0}, 21), crlf(kPageEnd)) << "63 lines do not fit";
}

TEST_F(AlphaText, GraphicTextAttributesComeBack) {
  call_with_points(12, {}, {0, 80});
  call(13, {900});
  call(39, {1, 2});
  call(21, {14});
  graphic_text(300, 300, text_codes("a"));
  start();
  EXPECT_EQ(state.text_size_mode, 1);
  EXPECT_EQ(state.text_font, 14);
  EXPECT_EQ(state.text_rotation, 90);
  EXPECT_EQ(graphic_text(300, 300, text_codes("a")),
            crlf("/tface 8 def\n/tszabs true def\n/txscale 80 def /tyscale 80 def\n/trotate 90 def\n"
                 "/halign 1 def\n/valign 2 def\nsf\n300 2999 (a) gtext\n"));
}

// Superscript on across a page end: the new page is raised as well, so
// that switching it off puts the origin back where it belongs.
TEST_F(AlphaText, RaiseIsSentAgainAtEveryNewSaveLevel) {
  alpha_text(command('6') + text_codes("x"));
  call(4);
  mark();
  call(5, {}, 20);
  EXPECT_EQ(since_mark(), crlf(std::string(kPageEnd) + "0 20 translate\n"));
  alpha_text(command('7'));
  EXPECT_EQ(alpha_text(command('8') + text_codes("x")).find(crlf("0 -10 translate\n")), 0U);
  EXPECT_EQ(run(restart_page_save_level), crlf("svobj restore gr gs /svobj save def\n0 -10 translate\n"));
}

TEST_F(AlphaText, SkippedWindowsAreSentAgainInTheMiddleOfAPage) {
  start();
  written_by(5, {}, {0, 100, 0, 220}, 21);
  written_by(5, {}, {0, 0, 0, 10}, 21);
  EXPECT_EQ(run(restart_page_save_level), crlf("svobj restore gr gs /svobj save def\n0 -200 translate\n"));
  call(4);
  call(5, {}, 20);
  EXPECT_EQ(run(restart_page_save_level), crlf("svobj restore gr gs /svobj save def\n"))
      << "a new page has no windows";
}

// greset (every clip change) takes the page back to its starting origin as
// a restore does: the raise and the skipped windows are moved again after
// the new clip.
TEST_F(AlphaText, ClipChangesMoveTheOriginAgain) {
  alpha_text(command('6') + text_codes("x"));
  written_by(5, {}, {0, 100, 0, 220}, 21);
  EXPECT_EQ(written_by(129, {1}, {100, 100, 500, 400}),
            crlf("greset 100 3199 500 3199 500 2899 100 2899 np mto lto lto lto clip np\n"
                 "0 20 translate\n0 -150 translate\n"));
  alpha_text(command('7'));
  EXPECT_EQ(written_by(129, {0}, {}), crlf("greset 0 -150 translate\n"));
}

// The alpha attributes stay with the loaded driver; a new document starts
// its alpha text at the top of its first page.
TEST_F(AlphaText, NextDocumentKeepsTheAttributesAndStartsAtTheTop) {
  alpha_text(command('0') + command('Y') + text_codes("x") + std::vector<std::int16_t>{10, 10});
  call(2);
  open_text_document();
  EXPECT_EQ(state.alpha_effects, 1);
  EXPECT_EQ(state.alpha_size_x, 700);
  EXPECT_EQ(alpha_text(text_codes("y")).rfind(crlf(kTop), 0), 0U);
}

}  // namespace
}  // namespace psdrv::test
