// What the preamble makes of text where no other printed test looks: the
// width and the height of a font set apart, justified and positioned text
// turned, alpha text that goes on where the run before it ended and alpha
// text underlined, and the character set of re-encoded fonts at the quotes
// and at letters of code page 437 between those the other tests read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/printed_document_fixture.h"
#include "support/render.h"
#include "text/text_fixture.h"

namespace psdrv::test {
namespace {

constexpr int kDpi = 150;  // two device units a pixel

class PrintedTextEdgeCases : public PrintedDocumentTest {
 protected:
  void SetUp() override {
    open_workstation();
    call(21, {1});  // Courier: every character 0.6 em wide
  }
  void page_end() {
    call(4);
    call(5, {}, 20);
  }
};

// txscale is the width of the em and tyscale its height: "HHHH" 200 units
// an em wide and 50 high is 480 units long and capitals some 30 high.
TEST_F(PrintedTextEdgeCases, TheFontIsAsWideAndAsHighAsItsTwoScales) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  call_with_points(5, {}, {200, 50}, 18501);
  call_with_points(8, text_codes("HHHH"), {300, 1000});
  page_end();
  const std::vector<RasterPage> pages = print_document(1, kDpi);
  ASSERT_EQ(pages.size(), 1U);
  EXPECT_GT(dark_fraction(pages[0], 300 + 380, 1000 - 20, 300 + 460, 1000 - 6), 0.2) << "the far end";
  EXPECT_EQ(dark_fraction(pages[0], 300, 1000 - 120, 300 + 480, 1000 - 45), 0.0) << "above the capitals";
}

// Turned a quarter, justified and positioned text run up from their point,
// the letters standing to the left of it, as graphic text does.
TEST_F(PrintedTextEdgeCases, JustifiedAndPositionedTextTurnWithTheRotation) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  call(107, {24});  // an em of 100 units: "HHHH" is 240 long, capitals some 60 high
  call(13, {900});
  call_with_points(11, {0, 0, 'H', 'H', 'H', 'H'}, {600, 2000, 240, 0}, 10);
  call_with_points(11, text_codes("HHHH"), {1400, 2000, 60, 0, 120, 0, 180, 0}, 11);
  page_end();
  const std::vector<RasterPage> pages = print_document(1, kDpi);
  ASSERT_EQ(pages.size(), 1U);
  for (const int x : {600, 1400}) {
    SCOPED_TRACE(x);
    EXPECT_GT(dark_fraction(pages[0], x - 50, 2000 - 220, x - 10, 2000 - 20), 0.1) << "up, to the left";
    EXPECT_EQ(dark_fraction(pages[0], x + 20, 2000 - 70, x + 240, 2000 - 4), 0.0) << "not along the page";
  }
}

// Each atext moves the position on by the width of its string: two calls
// print one after the other on the line, not one over the other.
TEST_F(PrintedTextEdgeCases, AlphaTextGoesOnWhereTheRunBeforeEnded) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  call_with_points(5, text_codes("HHHH"), {}, 25);
  call_with_points(5, text_codes("HHHH"), {}, 25);
  call(5, {12}, 25);
  const std::vector<RasterPage> pages = print_document(1, kDpi);
  ASSERT_EQ(pages.size(), 1U);
  // Courier at 12 points: 30 units a character, capitals 28 high above the
  // first baseline, 49 units below the top edge.
  for (int column = 0; column < 8; ++column) {
    SCOPED_TRACE(column);
    EXPECT_GT(dark_fraction(pages[0], column * 30 + 5, 49 - 24, column * 30 + 25, 49 - 4), 0.05);
  }
}

// Underlined alpha text has its bar a tenth of the em below the baseline
// (12 points: 50 units, the bar 5 below and 2.5 thick).
TEST_F(PrintedTextEdgeCases, UnderlinedAlphaTextHasItsBarBelowTheBaseline) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  call_with_points(5, {18, '4', 'H', 'H', 'H', 'H', 13, 10, 18, '5', 'H', 'H', 'H', 'H'}, {}, 25);
  call(5, {12}, 25);
  const std::vector<RasterPage> pages = print_document(1, kDpi);
  ASSERT_EQ(pages.size(), 1U);
  // The first baseline lies 49 units below the top edge, the second 99.
  EXPECT_GT(dark_fraction(pages[0], 10, 49 + 4, 110, 49 + 7), 0.5);
  EXPECT_EQ(dark_fraction(pages[0], 10, 99 + 3, 110, 99 + 12), 0.0) << "not underlined";
}

TEST_F(PrintedTextEdgeCases, ReEncodedFontsReadTheQuotesAndCodePage437) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  call(21, {14});
  // ' ` ê £ ß ° between letters.
  call_with_points(8, {'a', 39, 'b', 96, 'c', 136, 'd', 156, 'e', 225, 'f', 248, 'g'}, {300, 900});
  page_end();
  call(2);
  const TextResult r = text_of_postscript_file(document_path());
  ASSERT_TRUE(r.ok) << r.log;
  EXPECT_NE(r.text.find("a'b`c\xC3\xAA" "d\xC2\xA3" "e\xC3\x9F" "f\xC2\xB0" "g"), std::string::npos) << r.text;
}

}  // namespace
}  // namespace psdrv::test
