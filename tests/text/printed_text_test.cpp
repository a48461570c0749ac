// Graphic text that the driver wrote, printed by Ghostscript with the
// shipped preamble: each alignment against the reference point, rotation,
// underline, justified and positioned text, the words as txtwrite reads
// them back, and fonts downloaded under names the interpreter does not know.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/driver_state.h"
#include "support/printed_document_fixture.h"
#include "support/render.h"
#include "text/real_fonts.h"
#include "text/text_fixture.h"

namespace psdrv::test {
namespace {

constexpr int kDpi = 150;  // two device units a pixel
// Helvetica at 24 points: an em of 100 device units, capitals 72 high.
constexpr int kEm = 100;
constexpr int kCapHeight = 72;

class PrintedText : public PrintedDocumentTest {
 protected:
  void SetUp() override {
    open_workstation();
    call(21, {2});
    call(107, {24});
  }
  void text(std::int16_t x, std::int16_t y, const std::string& s) {
    call_with_points(8, text_codes(s), {x, y});
  }
  // Shows the page.
  void page_end() {
    call(4);
    call(5, {}, 20);
  }
  std::vector<RasterPage> print(std::size_t pages = 1) { return print_document(pages, kDpi); }
  // Ink inside the box and none in a band 10 to 40 units around it.
  static void expect_ink_only_in(const RasterPage& page, int left, int top, int right, int bottom) {
    EXPECT_GT(dark_fraction(page, left + 8, top + 8, right - 8, bottom - 4), 0.1);
    EXPECT_EQ(dark_fraction(page, left - 40, top - 40, left - 10, bottom + 40), 0.0) << "left";
    EXPECT_EQ(dark_fraction(page, right + 10, top - 40, right + 40, bottom + 40), 0.0) << "right";
    EXPECT_EQ(dark_fraction(page, left - 40, top - 40, right + 40, top - 10), 0.0) << "above";
    EXPECT_EQ(dark_fraction(page, left - 40, bottom + 10, right + 40, bottom + 40), 0.0) << "below";
  }
};

TEST_F(PrintedText, EachAlignmentPlacesTheTextAgainstItsReferencePoint) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  // "HHHH" is 289 units long; the baseline lies below the reference point
  // by 0, .375, .75 and -.25 em for the four vertical alignments.
  const int width = 289;
  const double halign_share[] = {0, 0.5, 1};
  const double baseline_below[] = {0, 0.375, 0.75, -0.25};
  struct Placed {
    int h, v, x, y;
  };
  std::vector<Placed> placed;
  for (int v = 0; v < 4; ++v) {
    for (int h = 0; h < 3; ++h) {
      const Placed p{h, v, 500 + 750 * h, 500 + 600 * v};
      call(39, {static_cast<std::int16_t>(h), static_cast<std::int16_t>(v)});
      text(static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y), "HHHH");
      placed.push_back(p);
    }
  }
  page_end();
  const std::vector<RasterPage> pages = print();
  ASSERT_EQ(pages.size(), 1U);
  for (const Placed& p : placed) {
    SCOPED_TRACE(testing::Message() << "halign " << p.h << " valign " << p.v);
    const int left = p.x - static_cast<int>(halign_share[p.h] * width);
    const int baseline = p.y + static_cast<int>(baseline_below[p.v] * kEm);
    expect_ink_only_in(pages[0], left, baseline - kCapHeight, left + width, baseline);
  }
}

TEST_F(PrintedText, Rotation90RunsUpward) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  call(13, {900});
  text(1200, 2500, "HHHHHH");
  page_end();
  const RasterPage page = print()[0];
  // The baseline runs up from the point; the letters stand to its left.
  expect_ink_only_in(page, 1200 - kCapHeight, 2500 - 433, 1200, 2500);
}

TEST_F(PrintedText, UnderlineLeavesInkBelowTheBaseline) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  call(106, {8});
  text(300, 800, "HHH");
  call(106, {0});
  text(300, 1200, "HHH");
  page_end();
  const RasterPage page = print()[0];
  // A tenth of the em below the baseline, a twentieth thick.
  EXPECT_GT(dark_fraction(page, 320, 809, 480, 815), 0.5);
  EXPECT_EQ(dark_fraction(page, 320, 1206, 480, 1220), 0.0) << "not underlined";
}

// The bar runs under the whole text wherever the alignment puts it, and
// under the whole extent of positioned characters: both take the text's
// width, which a left-aligned text without a bar needs no more.
TEST_F(PrintedText, UnderlineRunsUnderTheWholeTextWhereverItsAlignmentPutsIt) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  const int width = 289;  // "HHHH"
  const double halign_share[] = {0, 0.5, 1};
  call(106, {8});
  for (int h = 0; h < 3; ++h) {
    call(39, {static_cast<std::int16_t>(h), 0});
    text(1200, static_cast<std::int16_t>(600 + 300 * h), "HHHH");
  }
  // Positioned "HHH" at offsets 0, 500 and 1000: 1072 units from the first
  // character's start to the last one's end.
  const int extent = 1072;
  for (int h : {0, 2}) {
    call(39, {static_cast<std::int16_t>(h), 0});
    call_with_points(11, text_codes("HHH"), {1200, static_cast<std::int16_t>(1800 + 300 * (h / 2)), 500, 0, 1000, 0},
                     11);
  }
  page_end();
  const RasterPage page = print()[0];
  struct Bar {
    int left, right, baseline;
  };
  std::vector<Bar> bars;
  for (int h = 0; h < 3; ++h) {
    const int left = 1200 - static_cast<int>(halign_share[h] * width);
    bars.push_back({left, left + width, 600 + 300 * h});
  }
  bars.push_back({1200, 1200 + extent, 1800});
  bars.push_back({1200 - extent, 1200, 2100});
  for (const Bar& b : bars) {
    SCOPED_TRACE(testing::Message() << "bar at " << b.baseline);
    EXPECT_GT(dark_fraction(page, b.left + 4, b.baseline + 10, b.right - 4, b.baseline + 14), 0.9);
    EXPECT_EQ(dark_fraction(page, b.left - 40, b.baseline + 6, b.left - 8, b.baseline + 20), 0.0) << "before";
    EXPECT_EQ(dark_fraction(page, b.right + 8, b.baseline + 6, b.right + 40, b.baseline + 20), 0.0) << "after";
  }
}

TEST_F(PrintedText, JustifiedTextFillsItsWidth) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  auto justified = [this](std::int16_t x, std::int16_t y, const std::string& s) {
    std::vector<std::int16_t> words = {0, 0};
    for (std::int16_t c : text_codes(s)) words.push_back(c);
    call_with_points(11, words, {x, y, 1500, 0}, 10);
  };
  justified(300, 600, "HH HH HH");  // the blanks stretch
  justified(300, 1000, "HHHHHH");   // the letters spread
  call(39, {1, 0});
  justified(1050, 1400, "HH HH HH");  // centred: the width is placed
  page_end();
  const RasterPage page = print()[0];
  for (int y : {600, 1000, 1400}) {
    SCOPED_TRACE(y);
    // An H has about 8 units of side bearing.
    EXPECT_GT(dark_fraction(page, 310, y - 60, 330, y - 10), 0.2) << "first letter at the start";
    EXPECT_GT(dark_fraction(page, 1770, y - 60, 1790, y - 10), 0.2) << "last letter at the end";
    EXPECT_EQ(dark_fraction(page, 1805, y - 90, 1900, y + 20), 0.0) << "nothing beyond the width";
    EXPECT_EQ(dark_fraction(page, 200, y - 90, 295, y + 20), 0.0) << "nothing before it";
  }
}

TEST_F(PrintedText, PositionedCharactersSitAtTheirOffsets) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  call_with_points(11, text_codes("HHH"), {300, 1000, 500, 0, 1000, 0}, 11);
  call(39, {2, 0});  // right-aligned: the whole run ends at the point
  call_with_points(11, text_codes("HHH"), {2200, 1500, 500, 0, 1000, 0}, 11);
  page_end();
  const RasterPage page = print()[0];
  for (int offset : {0, 500, 1000}) {
    SCOPED_TRACE(offset);
    expect_ink_only_in(page, 300 + offset, 1000 - kCapHeight, 300 + offset + 72, 1000);
    expect_ink_only_in(page, 2200 - 1072 + offset, 1500 - kCapHeight, 2200 - 1072 + offset + 72, 1500);
  }
}

TEST_F(PrintedText, TxtwriteReadsBackTheWords) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  text(300, 600, "Hello (world) \\ 100%");
  call(21, {14});
  // Code page 437: 128 is C cedilla, 138 e grave, 130 e acute.
  call_with_points(8, {128, 'a', ' ', 'v', 'a', ' ', 't', 'r', 138, 's', ' ', 'b', 'i', 'e', 'n', ' ', 130}, {300, 900});
  call(21, {128});
  text(300, 1200, "abc");  // Symbol: alpha, beta, chi
  page_end();
  call(2);
  const TextResult r = text_of_postscript_file(document_path());
  ASSERT_TRUE(r.ok) << r.log;
  EXPECT_NE(r.text.find("Hello (world) \\ 100%"), std::string::npos) << r.text;
  EXPECT_NE(r.text.find("\xC3\x87" "a va tr\xC3\xA8s bien \xC3\xA9"), std::string::npos) << r.text;
  EXPECT_NE(r.text.find("\xCE\xB1\xCE\xB2\xCF\x87"), std::string::npos) << r.text;
}

// A document that reports at every page end which font its re-encoded
// Helvetica was: "kept" for the font in global memory that served the first
// page, "global" for another one there, "local" for one that the page's
// restore takes back.
std::string with_font_report(const std::string& document) {
  return "/psdrvpageend /showpage load def\n"
         "/showpage {\n"
         "  /GHelvetica findfont dup gcheck {\n"
         "    globaldict /psdrvfirstfont known not { globaldict /psdrvfirstfont 2 index put } if\n"
         "    globaldict /psdrvfirstfont get eq { (kept) } { (global) } ifelse\n"
         "  } { pop (local) } ifelse\n"
         "  (%%[ font: ) print print ( ]%%\n) print psdrvpageend\n"
         "} bind def\n" +
         document;
}

std::vector<std::string> font_reports(const std::string& log) {
  std::vector<std::string> reports;
  const std::string tag = "%%[ font: ";
  for (std::size_t at = log.find(tag); at != std::string::npos; at = log.find(tag, at + 1)) {
    const std::size_t from = at + tag.size();
    reports.push_back(log.substr(from, log.find(' ', from) - from));
  }
  return reports;
}

// A Level 2 printer keeps a re-encoded resident font in global memory, where
// no page's restore takes it, so that every page prints with the same font
// (an interpreter that writes PDF keeps every font it is given). A Level 1
// printer defines it again on every page, in the page's own memory, which the
// restore gives back: no page keeps more than the page before.
TEST_F(PrintedText, AReEncodedFontIsKeptAcrossPagesOnlyWhereThePrinterCan) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  for (int page = 0; page < 3; ++page) {
    text(300, 600, "HHHH");
    page_end();
  }
  call(2);
  const std::string doc = with_font_report(document());
  for (const bool level1 : {false, true}) {
    SCOPED_TRACE(level1 ? "Level 1" : "Level 2");
    RenderOptions o;
    o.dpi = kDpi;
    o.level1_language = level1;
    o.measure_memory = true;
    const RenderResult r = render_postscript(doc, o);
    ASSERT_TRUE(r.ok) << r.log;
    ASSERT_EQ(r.pages.size(), 3U);
    for (const RasterPage& page : r.pages) expect_ink_only_in(page, 300, 600 - kCapHeight, 589, 600);
    const std::string expected = level1 ? "local" : "kept";
    EXPECT_EQ(font_reports(r.log), std::vector<std::string>(3, expected)) << r.log;
    ASSERT_EQ(r.page_memory.size(), 3U) << r.log;
    EXPECT_LT(memory_kept(r.page_memory[0], r.page_memory[2]), 1000);
  }
}

// Fonts in C:\PSFONTS\, renamed inside their files so that Ghostscript
// cannot know them: only what the driver sends can draw them.
class PrintedDownloadedFont : public PrintedText {
 protected:
  void SetUp() override {
    open_workstation();
    std::filesystem::create_directories(root / "PSFONTS");
    std::snprintf(state.font_dir, sizeof state.font_dir, "c:\\PSFONTS\\");
  }
  bool add_font(const std::string& urw, const std::string& name, const std::string& file) {
    const RealFont font = make_real_font(urw, name);
    EXPECT_TRUE(font.ok) << font.log;
    std::ofstream(root / "PSFONTS" / file, std::ios::binary) << (file.ends_with(".PFB") ? font.pfb : font.pfa);
    return font.ok;
  }
  void define(std::int16_t face, std::int16_t encode, const std::string& name, const char* base) {
    HostCall c = define_font_call(0, face, 0, encode, name, base);
    call(c);
  }
};

TEST_F(PrintedDownloadedFont, IsUsedOnEveryPageWithoutSubstitution) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  PSDRV_SKIP_WITHOUT_REAL_FONTS();
  // Dingbats keep their own encoding: "n" is a black square there, a thin
  // letter in any font the interpreter might put in its place.
  ASSERT_TRUE(add_font("D050000L", "PsdrvDingbats", "PSDING.PFB"));
  define(200, 1, "PsdrvDingbats", "PSDING");
  ASSERT_NE(state.fonts[13].flags & kFontDownloadable, 0);
  call(21, {200});
  call(107, {48});
  for (int n = 0; n < 2; ++n) {
    text(300, 600, "nnnn");
    text(300, 900, "nnnn");  // the font is sent once a page
    page_end();
  }
  const std::vector<RasterPage> pages = print(2);
  ASSERT_EQ(pages.size(), 2U);
  for (const RasterPage& page : pages) {
    EXPECT_GT(mean_darkness(page, 320, 540, 700, 590), 0.8) << "black squares";
    EXPECT_GT(mean_darkness(page, 320, 840, 700, 890), 0.8);
  }
  const std::string doc = document();
  std::size_t sent = 0;
  for (std::size_t at = doc.find("%%BeginFont: PsdrvDingbats"); at != std::string::npos;
       at = doc.find("%%BeginFont: PsdrvDingbats", at + 1)) {
    ++sent;
  }
  EXPECT_EQ(sent, 2U);
}

TEST_F(PrintedDownloadedFont, ReEncodedDownloadedFontReadsBack) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  PSDRV_SKIP_WITHOUT_REAL_FONTS();
  ASSERT_TRUE(add_font("NimbusSans-Regular", "PsdrvSans", "PSSANS.PFA"));
  define(201, 0, "PsdrvSans", "PSSANS");
  call(15, {2});  // a dashed line after the font stays dashed
  call_with_points(16, {}, {5, 0});
  call(21, {201});
  call(107, {20});
  text(300, 600, "Downloaded words");
  call_with_points(6, {}, {300, 800, 2200, 800});
  page_end();
  text(300, 600, "Second page");
  page_end();
  const std::vector<RasterPage> pages = print(2);
  ASSERT_EQ(pages.size(), 2U);
  // Dashes of 44 units with gaps of 20: paper in the gaps.
  double darkest = 1.0;
  double lightest = 0.0;
  for (int x = 300; x < 700; x += 4) {
    const double d = mean_darkness(pages[0], x, 799, x + 1, 801);
    darkest = std::min(darkest, d);
    lightest = std::max(lightest, d);
  }
  EXPECT_LT(darkest, 0.1);
  EXPECT_GT(lightest, 0.5);
  const TextResult r = text_of_postscript_file(document_path());
  ASSERT_TRUE(r.ok) << r.log;
  EXPECT_NE(r.text.find("Downloaded words"), std::string::npos) << r.text;
  EXPECT_NE(r.text.find("Second page"), std::string::npos) << r.text;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Font programs that are not whole are not sent: a .PFA cut inside its
// encrypted part would make the eexec reader swallow the rest of the
// document, a .PFB without its closing text segment would leave a mark on
// the stack, and the DOS end-of-file byte at the end of a .PFA is no
// PostScript. The page goes on drawing after each of them.
TEST_F(PrintedDownloadedFont, FontFilesThatAreNotWholeFontProgramsLeaveThePageDrawing) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  PSDRV_SKIP_WITHOUT_REAL_FONTS();
  const RealFont sans = make_real_font("NimbusSans-Regular", "PsdrvCutSans");
  ASSERT_TRUE(sans.ok) << sans.log;
  const RealFont roman = make_real_font("NimbusRoman-Regular", "PsdrvOpenRoman");
  ASSERT_TRUE(roman.ok) << roman.log;
  const RealFont mono = make_real_font("NimbusMonoPS-Regular", "PsdrvDosMono");
  ASSERT_TRUE(mono.ok) << mono.log;
  // Cut half way into the encrypted part.
  const std::size_t eexec = sans.pfa.find("eexec");
  ASSERT_NE(eexec, std::string::npos);
  std::ofstream(root / "PSFONTS" / "CUT.PFA", std::ios::binary)
      << sans.pfa.substr(0, eexec + (sans.pfa.size() - eexec) / 2);
  // The first text and the data segment, without the closing part and the
  // end segment.
  const std::size_t first_length = static_cast<unsigned char>(roman.pfb[2]) +
                                   256 * static_cast<std::size_t>(static_cast<unsigned char>(roman.pfb[3]));
  const std::size_t data_at = 6 + first_length;
  std::size_t data_length = 0;
  for (int i = 3; i >= 0; --i) {
    data_length = data_length * 256 + static_cast<unsigned char>(roman.pfb[data_at + 2 + static_cast<std::size_t>(i)]);
  }
  ASSERT_EQ(roman.pfb[data_at + 1], 2);
  std::ofstream(root / "PSFONTS" / "OPEN.PFB", std::ios::binary) << roman.pfb.substr(0, data_at + 6 + data_length);
  std::ofstream(root / "PSFONTS" / "DOS.PFA", std::ios::binary) << mono.pfa + "\x1a";
  define(202, 1, "PsdrvCutSans", "CUT");
  define(203, 1, "PsdrvOpenRoman", "OPEN");
  define(204, 1, "PsdrvDosMono", "DOS");
  call(107, {24});
  call(23, {1});
  for (std::int16_t face : {202, 203, 204}) {
    call(21, {face});
    text(300, static_cast<std::int16_t>(600 + 300 * (face - 202)), "HHHH");
    call_with_points(114, {}, {1500, static_cast<std::int16_t>(500 + 300 * (face - 202)), 1800,
                               static_cast<std::int16_t>(700 + 300 * (face - 202))});
  }
  page_end();
  const std::vector<RasterPage> pages = print();
  ASSERT_EQ(pages.size(), 1U);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(dark_fraction(pages[0], 320, 540 + 300 * i, 560, 590 + 300 * i), 0.1) << "the text, in some font";
    EXPECT_GT(dark_fraction(pages[0], 1520, 520 + 300 * i, 1780, 680 + 300 * i), 0.99) << "the box after it";
  }
  const std::string doc = document();
  EXPECT_EQ(doc.find("%%BeginFont: PsdrvCutSans"), std::string::npos);
  EXPECT_EQ(doc.find("%%BeginFont: PsdrvOpenRoman"), std::string::npos);
  EXPECT_NE(doc.find("%%BeginFont: PsdrvDosMono"), std::string::npos);
  EXPECT_EQ(doc.find('\x1a'), std::string::npos);
}

// A font downloaded under the name of a resident one prints in its own
// shapes on its page, though the resident font's re-encoded copy is kept
// from the page before on a Level 2 printer; the page after, which uses the
// resident font again, prints in the resident one.
TEST_F(PrintedDownloadedFont, UnderAResidentFontsNameDrawsItsOwnShapesBetweenPagesOfTheResidentOne) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  PSDRV_SKIP_WITHOUT_REAL_FONTS();
  ASSERT_TRUE(add_font("NimbusSans-Regular", "Courier", "PSCOUR.PFA"));
  define(200, 0, "Courier", "PSCOUR");
  call(107, {24});
  // "iiii" at an em of 100 units: 240 long in Courier, under 90 in the sans.
  for (const std::int16_t face : {1, 200, 1}) {
    call(21, {face});
    text(300, 600, "iiii");
    page_end();
  }
  call(2);
  const std::string doc = document();
  for (const bool level1 : {false, true}) {
    SCOPED_TRACE(level1 ? "Level 1" : "Level 2");
    RenderOptions o;
    o.dpi = kDpi;
    o.level1_language = level1;
    const RenderResult r = render_postscript(doc, o);
    ASSERT_TRUE(r.ok) << r.log;
    ASSERT_EQ(r.pages.size(), 3U);
    for (int page = 0; page < 3; ++page) {
      SCOPED_TRACE(page);
      EXPECT_GT(dark_fraction(r.pages[page], 300, 550, 400, 600), 0.02) << "the first letters";
      const double far_end = dark_fraction(r.pages[page], 420, 550, 560, 600);
      if (page == 1) {
        EXPECT_EQ(far_end, 0.0) << "the downloaded sans";
      } else {
        EXPECT_GT(far_end, 0.02) << "the resident Courier";
      }
    }
  }
}

// Two downloaded fonts whose texts take turns: each is sent once a page, and
// every text draws in its own font.
TEST_F(PrintedDownloadedFont, FontsTakingTurnsAreSentOnceAPageAndDrawInTheirOwnShapes) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  PSDRV_SKIP_WITHOUT_REAL_FONTS();
  // Dingbats draw "n" as a black square, the sans font as a thin letter.
  ASSERT_TRUE(add_font("D050000L", "PsdrvDingbats", "PSDING.PFB"));
  ASSERT_TRUE(add_font("NimbusSans-Regular", "PsdrvSans", "PSSANS.PFA"));
  define(200, 1, "PsdrvDingbats", "PSDING");
  define(201, 1, "PsdrvSans", "PSSANS");
  call(107, {24});
  constexpr int kTexts = 60;
  for (int page = 0; page < 2; ++page) {
    for (int i = 0; i < kTexts; ++i) {
      call(21, {static_cast<std::int16_t>(i % 2 == 0 ? 200 : 201)});
      text(static_cast<std::int16_t>(300 + 600 * (i % 3)), static_cast<std::int16_t>(300 + 130 * (i / 3)), "nnnn");
    }
    page_end();
  }
  const std::vector<RasterPage> pages = print(2);
  ASSERT_EQ(pages.size(), 2U);
  for (const RasterPage& page : pages) {
    for (int i = 0; i < kTexts; ++i) {
      SCOPED_TRACE(i);
      const int x = 300 + 600 * (i % 3);
      const int y = 300 + 130 * (i / 3);
      const double darkness = mean_darkness(page, x + 10, y - 45, x + 250, y - 5);
      if (i % 2 == 0) {
        EXPECT_GT(darkness, 0.8) << "black squares";
      } else {
        EXPECT_GT(darkness, 0.05) << "letters";
        EXPECT_LT(darkness, 0.5);
      }
    }
  }
  const std::string doc = document();
  EXPECT_EQ(count_of(doc, "%%BeginFont: PsdrvDingbats"), 2U);
  EXPECT_EQ(count_of(doc, "%%BeginFont: PsdrvSans"), 2U);
}

}  // namespace
}  // namespace psdrv::test
