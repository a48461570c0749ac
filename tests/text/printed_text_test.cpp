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

}  // namespace
}  // namespace psdrv::test
