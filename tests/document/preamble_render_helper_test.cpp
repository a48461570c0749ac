// The render helper that the preamble tests (and later the document tests)
// rely on: it must see PostScript errors and stack leftovers, count pages,
// and find ink where plain PostScript put it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/render.h"

namespace psdrv::test {
namespace {

// Plain PostScript: a black square from 1 to 2 inches from the left and
// from the top of a letter page, that is 300 to 600 device units.
const std::string kSquare =
    "newpath 72 648 moveto 144 648 lineto 144 720 lineto 72 720 lineto closepath fill\n";

RenderOptions at(int dpi, RasterKind kind = RasterKind::kGrey) {
  RenderOptions o;
  o.dpi = dpi;
  o.kind = kind;
  return o;
}

TEST(RenderHelper, FindsInkWherePostScriptPutIt) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  const RenderResult r = render_postscript(kSquare + "showpage\nshowpage\n", at(30));
  ASSERT_TRUE(r.ok) << r.log;
  ASSERT_EQ(r.pages.size(), 2u);
  const RasterPage& p = r.pages[0];
  EXPECT_EQ(p.width(), 255);
  EXPECT_EQ(p.height(), 330);
  EXPECT_TRUE(ink_at(p, 450, 450));
  EXPECT_FALSE(ink_at(p, 800, 450));
  EXPECT_FALSE(ink_at(p, 450, 800));
  EXPECT_GT(dark_fraction(p, 320, 320, 580, 580), 0.99);
  EXPECT_NEAR(dark_fraction(p, 300, 0, 600, 900), 1.0 / 3, 0.05);
  EXPECT_NEAR(mean_darkness(p, 300, 300, 900, 600), 0.5, 0.05);
  EXPECT_FALSE(blank(p));
  EXPECT_TRUE(blank(r.pages[1]));
}

TEST(RenderHelper, ReadsColourPages) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  const RenderResult r =
      render_postscript("1 0 0 setrgbcolor " + kSquare + "showpage\n", at(30, RasterKind::kRgb));
  ASSERT_TRUE(r.ok) << r.log;
  ASSERT_EQ(r.pages.size(), 1u);
  const Rgb c = mean_colour(r.pages[0], 320, 320, 580, 580);
  EXPECT_EQ(c.r, 255);
  EXPECT_EQ(c.g, 0);
  EXPECT_EQ(c.b, 0);
  EXPECT_TRUE(ink_at(r.pages[0], 450, 450));  // red is darker than the threshold
}

struct FaultCase {
  const char* name;
  const char* document;
  const char* in_log;
};

const FaultCase kFaultCases[] = {
    {"PostScript error", "1 0 div showpage\n", "Error"},
    {"undefined name", "nosuchprocedure showpage\n", "undefined"},
    {"operands left on the stack", "1 2 showpage\n", "2 operands on the stack"},
    {"dictionary left open", "10 dict begin showpage\n", "1 dictionaries open"},
    {"dash array a Level 1 printer refuses", "[1 2 3 4 5 6 7 8 9 10 11 12] 0 setdash showpage\n",
     "a dash array of 12 numbers"},
};

TEST(RenderHelper, ReportsFaultsOfTheDocument) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  for (const FaultCase& c : kFaultCases) {
    const RenderResult r = render_postscript(c.document, at(10));
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_NE(r.log.find(c.in_log), std::string::npos) << c.name << ": " << r.log;
  }
}

TEST(RenderHelper, StackCheckCanBeSwitchedOff) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  RenderOptions o = at(10);
  o.check_stacks = false;
  const RenderResult r = render_postscript("1 2 showpage\n", o);
  EXPECT_TRUE(r.ok) << r.log;
  EXPECT_EQ(r.pages.size(), 1u);
}

TEST(RenderHelper, StopsADocumentThatNeverEnds) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  RenderOptions o = at(10);
  o.timeout_seconds = 1;
  const RenderResult r = render_postscript("{ } loop\n", o);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.log.find("timed out"), std::string::npos) << r.log;
}

TEST(RenderHelper, ChecksTheStackAtEveryPageEnd) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  // Clean at the end of the job, but not at the end of page 1.
  const RenderResult r = render_postscript("1 showpage pop showpage\n", at(10));
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.log.find("a page ended with 1 operands on the stack"), std::string::npos) << r.log;
}

struct OperandCase {
  int operands;
  bool level1;
  bool fits;
};

// Ghostscript told to take 500 operands takes some 300 more; held to a
// Level 1 printer's limits the document gets no more than 500.
const OperandCase kOperandCases[] = {
    {490, true, true},
    {510, true, false},
    {700, false, true},
};

TEST(RenderHelper, HoldsTheDocumentToFiveHundredOperands) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  for (const OperandCase& c : kOperandCases) {
    RenderOptions o = at(10);
    o.level1_operands = c.level1;
    o.measure_memory = true;  // the two work together
    const std::string n = std::to_string(c.operands);
    const std::string doc = n + " { 0 } repeat " + n + " { pop } repeat showpage\n";
    const RenderResult r = render_postscript(doc, o);
    EXPECT_EQ(r.ok, c.fits) << c.operands << ": " << r.log;
    if (!c.fits) {
      EXPECT_NE(r.log.find("stackoverflow"), std::string::npos) << r.log;
    }
  }
}

TEST(RenderHelper, MeasuresTheMemoryKeptAtEveryPageEnd) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  RenderOptions o = at(10);
  o.measure_memory = true;
  // Page 1 keeps nothing, page 2 a thousand arrays of six entries until its
  // restore, page 3 only Ghostscript's bookkeeping of its gsaves, page 4
  // its clips counted.
  const RenderResult r = render_postscript(
      "/s save def showpage s restore\n"
      "/s save def 1000 { 6 array pop } repeat showpage s restore\n"
      "/s save def 1000 { gsave grestore } repeat showpage s restore\n"
      "/s save def 500 { 0 0 moveto 9 0 lineto 9 9 lineto closepath clip newpath\n"
      "0 0 moveto 9 0 lineto 9 9 lineto closepath eoclip newpath } repeat showpage s restore\n",
      o);
  ASSERT_TRUE(r.ok) << r.log;
  ASSERT_EQ(r.page_memory.size(), 4u) << r.log;
  EXPECT_GT(memory_kept(r.page_memory[0], r.page_memory[1]), 6 * 1000 * 8);
  EXPECT_EQ(r.page_memory[2].gsaves, 1000);
  EXPECT_LT(memory_kept(r.page_memory[0], r.page_memory[2]), 1000);
  EXPECT_EQ(r.page_memory[3].clips, 1000);
  EXPECT_EQ(r.page_memory[0].clips, 0);
}

TEST(RenderHelper, CountsWhatAPageDroppedAsKept) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  RenderOptions o = at(10);
  o.measure_memory = true;
  // Some 9 MB of arrays that nothing refers to: enough for Ghostscript's
  // collector to take most of them back, which a Level 1 printer cannot.
  const RenderResult r = render_postscript(
      "/s save def showpage s restore\n"
      "/s save def 200000 { 6 array pop } repeat showpage s restore\n",
      o);
  ASSERT_TRUE(r.ok) << r.log;
  ASSERT_EQ(r.page_memory.size(), 2u) << r.log;
  EXPECT_GT(memory_kept(r.page_memory[0], r.page_memory[1]), 200000L * 6 * 4);
}

TEST(RenderHelper, LetsTheDocumentFindALevel1Interpreter) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  // The preamble's own test of the level.
  const std::string doc =
      "/languagelevel where { pop languagelevel 2 ge } { false } ifelse\n"
      "{ (%%[ level 2 ]%%) } { (%%[ level 1 ]%%) } ifelse print showpage\n";
  for (const bool level1 : {false, true}) {
    RenderOptions o = at(10);
    o.level1_language = level1;
    const RenderResult r = render_postscript(doc, o);
    ASSERT_TRUE(r.ok) << r.log;
    EXPECT_NE(r.log.find(level1 ? "%%[ level 1 ]%%" : "%%[ level 2 ]%%"), std::string::npos) << r.log;
  }
}

struct PixelCase {
  PageTurn turn;
  int x, y;    // device units
  int px, py;  // on a letter page at 30 dpi (255 x 330)
};

const PixelCase kPixelCases[] = {
    {PageTurn::kPortrait, 0, 0, 0, 0},
    {PageTurn::kPortrait, 2549, 3299, 254, 329},
    {PageTurn::kPortrait, 1000, 500, 100, 50},
    // Landscape: the page's top left corner lies at the sheet's lower left,
    // its bottom right at the sheet's upper right.
    {PageTurn::kLandscape, 0, 0, 0, 329},
    {PageTurn::kLandscape, 3299, 2549, 254, 0},
    {PageTurn::kLandscape, 1000, 500, 50, 229},
};

TEST(RenderHelper, MapsDeviceUnitsToPixels) {
  const RasterPage page(255, 330, 30, RasterKind::kGrey, std::vector<std::uint8_t>(255 * 330, 255));
  for (const PixelCase& c : kPixelCases) {
    const Pixel p = pixel_of(page, c.x, c.y, c.turn);
    EXPECT_EQ(p.x, c.px) << c.x << "," << c.y;
    EXPECT_EQ(p.y, c.py) << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace psdrv::test
