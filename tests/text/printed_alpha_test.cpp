// Alpha text printed by Ghostscript with the shipped preamble: lines 50
// units apart, the text running onto a new page, the words read back, and
// a page save level in the middle of the page (a downloaded font) that
// moves neither the next line nor what superscript leaves behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/driver_state.h"
#include "support/printed_document_fixture.h"
#include "support/render.h"
#include "text/text_fixture.h"

namespace psdrv::test {
namespace {

constexpr int kDpi = 150;
// The first baseline: av = 3250, 49 units below the top edge.
constexpr int kFirstBaseline = 49;
constexpr int kLine = 50;
// Courier at 12 points: capitals 28 units high, 30 units a character.
constexpr int kCapHeight = 28;
constexpr int kAdvance = 30;

class PrintedAlpha : public PrintedDocumentTest {
 protected:
  void SetUp() override { open_workstation(); }
  void alpha(const std::vector<std::int16_t>& codes) { call_with_points(5, codes, {}, 25); }
  void line(const std::string& s) {
    std::vector<std::int16_t> codes = text_codes(s);
    codes.push_back(13);
    codes.push_back(10);
    alpha(codes);
  }
  std::vector<RasterPage> print(std::size_t pages) { return print_document(pages, kDpi); }
  static int baseline(int line_index) { return kFirstBaseline + kLine * line_index; }
  // Ink on text line i between columns a and b (in characters).
  static bool ink_on_line(const RasterPage& page, int i, int a, int b) {
    return dark_fraction(page, a * kAdvance + 3, baseline(i) - kCapHeight + 4, b * kAdvance - 3,
                         baseline(i) - 4) > 0.05;
  }
};

TEST_F(PrintedAlpha, LinesAre50UnitsApartAndRunOntoANewPage) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  for (int i = 0; i < 70; ++i) line(i % 2 == 0 ? "HHHH" : "HHHHHHHH");
  call(5, {12}, 25);
  const std::vector<RasterPage> pages = print(2);
  ASSERT_EQ(pages.size(), 2U);
  for (int i = 0; i < 66; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(ink_on_line(pages[0], i, 0, 4));
    EXPECT_EQ(ink_on_line(pages[0], i, 5, 8), i % 2 == 1);
    EXPECT_EQ(dark_fraction(pages[0], 0, baseline(i) + 4, 300, baseline(i) + kLine - kCapHeight - 4), 0.0)
        << "paper between the lines";
  }
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(ink_on_line(pages[1], i, 0, 4)) << "line " << 66 + i;
  EXPECT_EQ(dark_fraction(pages[1], 0, baseline(4) - kCapHeight - 4, 600, 3299), 0.0);
}

TEST_F(PrintedAlpha, TxtwriteReadsBackTheWords) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  line("Printed like a line printer");
  alpha({'B', 'o', 'l', 'd', ':', ' ', 18, '0'});
  line("heavy words");
  call(5, {12}, 25);
  call(2);
  const TextResult r = text_of_postscript_file(document_path());
  ASSERT_TRUE(r.ok) << r.log;
  EXPECT_NE(r.text.find("Printed like a line printer"), std::string::npos) << r.text;
  EXPECT_NE(r.text.find("Bold: heavy words"), std::string::npos) << r.text;
}

// A font download in the middle of the page restores the page's save
// level; the alpha text goes on below its earlier lines and below the
// window it skipped, and switching superscript off afterwards leaves the
// origin where it was.
TEST_F(PrintedAlpha, AMidPageSaveLevelMovesNothing) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  std::filesystem::create_directories(root / "PSFONTS");
  std::snprintf(state.font_dir, sizeof state.font_dir, "c:\\PSFONTS\\");
  std::ofstream(root / "PSFONTS" / "COPY.PFA", std::ios::binary)
      << "%!PS-AdobeFont-1.0: PsdrvCopy\n/PsdrvCopy /Helvetica findfont definefont pop\n";
  HostCall define = define_font_call(0, 300, 0, 0, "PsdrvCopy", "COPY");
  call(define);
  line("HHH");
  alpha({18, '6'});                                  // superscript on: the origin goes up 20
  call_with_points(5, {}, {0, 100, 0, 120}, 21);     // skip one line
  call(21, {300});
  call_with_points(8, text_codes("x"), {1500, 2000});  // the font is sent: a new save level
  alpha({18, '7'});                                  // superscript off: down 20 again
  line("HHHHHHHHHH");
  call_with_points(16, {}, {5, 0});
  call_with_points(6, {}, {1000, 2500, 2000, 2500});  // a line at y 2500, moved down past the window
  call(5, {12}, 25);
  const RasterPage page = print(1)[0];
  EXPECT_TRUE(ink_on_line(page, 0, 0, 3));
  EXPECT_FALSE(ink_on_line(page, 0, 4, 10)) << "nothing printed over the first line";
  EXPECT_FALSE(ink_on_line(page, 1, 0, 10)) << "the skipped line stays empty";
  EXPECT_TRUE(ink_on_line(page, 2, 0, 10)) << "the next line after the window";
  EXPECT_TRUE(ink_at(page, 1500, 2550, PageTurn::kPortrait, 0));
  EXPECT_EQ(dark_fraction(page, 1400, 2556, 1600, 2580), 0.0) << "superscript left nothing behind";
  EXPECT_EQ(dark_fraction(page, 1400, 2490, 1600, 2544), 0.0);
}

}  // namespace
}  // namespace psdrv::test
