// Documents that the driver wrote, printed by Ghostscript with the shipped
// preamble: no PostScript error, the pages and media the calls asked for,
// blank paper where nothing was drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/printed_document_fixture.h"
#include "support/render.h"

namespace psdrv::test {
namespace {

class PrintedDocument : public PrintedDocumentTest {
 protected:
  RenderResult print() {
    call(2);
    return render_postscript_file(document_path());
  }
  void line(std::vector<std::int16_t> points) { call_with_points(6, {}, std::move(points)); }
};

TEST_F(PrintedDocument, EmptyDocumentPrintsNoPage) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  open_workstation();
  const RenderResult r = print();
  EXPECT_TRUE(r.ok) << r.log;
  EXPECT_EQ(r.pages.size(), 0U) << r.log;
}

TEST_F(PrintedDocument, EveryDocumentOutputPrints) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  open_workstation();
  // Page 1: every line type, a user line style, line widths, colours by
  // index, a redefined index and a direct colour.
  call(5, {}, 20);  // an unmarked page end: nothing is shown
  for (std::int16_t type = 1; type <= 7; ++type) {
    if (type == 7) call(113, {static_cast<std::int16_t>(0xF0F0)});
    call(15, {type});
    call_with_points(16, {}, {static_cast<std::int16_t>(type * 3), 0});
    call(17, {static_cast<std::int16_t>(type)});
    const auto y = static_cast<std::int16_t>(300 + type * 100);
    line({300, y, 2200, y});
  }
  call(14, {9, 0, 700, 200});
  call(17, {9});
  line({300, 1300, 2200, 1300});
  call(5, {17, 300, 300, 300, 300}, 18500);
  line({300, 1400, 2200, 1400});
  call(4);
  call(5, {}, 20);
  // Page 2: nothing drawn, shown by clear workstation.
  call(4);
  call(3);
  // Page 3: a line again in the line state the host left, after escape 22.
  line({300, 300, 2200, 300});
  call(4);
  call(5, {}, 22);
  const RenderResult r = print();
  ASSERT_TRUE(r.ok) << r.log;
  ASSERT_EQ(r.pages.size(), 3U) << r.log;
  for (const RasterPage& page : r.pages) {
    EXPECT_EQ(page.width(), 255);
    EXPECT_EQ(page.height(), 330);
  }
  EXPECT_TRUE(ink_at(r.pages[0], 1200, 400, PageTurn::kPortrait, 1, 250));
  EXPECT_TRUE(ink_at(r.pages[0], 1200, 1300, PageTurn::kPortrait, 1, 250));
  EXPECT_TRUE(blank(r.pages[1])) << "nothing was drawn on the second page";
  EXPECT_TRUE(ink_at(r.pages[2], 1200, 300, PageTurn::kPortrait, 1, 250));
  EXPECT_FALSE(ink_at(r.pages[2], 1200, 1300, PageTurn::kPortrait, 2, 250))
      << "a page starts empty";
}

TEST_F(PrintedDocument, MediaFollowsThePageSize) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  struct Case {
    std::uint8_t index;
    int width, height;  // pixels at 30 dpi
  } cases[] = {{0, 255, 330}, {21, 248, 351}};
  for (const Case& c : cases) {
    fresh_load();
    std::filesystem::remove(document_path());
    open_workstation(open_words(c.index));
    line({100, 100, 200, 200});
    call(4);
    call(5, {}, 20);
    const RenderResult r = print();
    ASSERT_TRUE(r.ok) << r.log;
    ASSERT_EQ(r.pages.size(), 1U);
    EXPECT_EQ(r.pages[0].width(), c.width) << int{c.index};
    EXPECT_EQ(r.pages[0].height(), c.height) << int{c.index};
  }
}

TEST_F(PrintedDocument, CopiesAndScaleReachThePreambleWithoutError) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  open_workstation();
  call(5, {2}, 28);
  call(5, {55, 0}, 31);
  line({100, 100, 2000, 2000});
  call(4);
  call(5, {}, 20);
  const RenderResult r = print();
  ASSERT_TRUE(r.ok) << r.log;
  EXPECT_GE(r.pages.size(), 1U);
}

TEST_F(PrintedDocument, LandscapePageIsTurnedOnTheSheet) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  open_workstation();
  call(5, {1}, 27);
  // Along the top of the landscape page, 3300 wide.
  line({200, 200, 3100, 200});
  call(4);
  call(5, {}, 20);
  const RenderResult r = print();
  ASSERT_TRUE(r.ok) << r.log;
  ASSERT_EQ(r.pages.size(), 1U);
  EXPECT_EQ(r.pages[0].width(), 255) << "the sheet stays portrait";
  EXPECT_TRUE(ink_at(r.pages[0], 1600, 200, PageTurn::kLandscape, 1, 250));
  EXPECT_FALSE(ink_at(r.pages[0], 1600, 2000, PageTurn::kLandscape, 2, 250));
}

}  // namespace
}  // namespace psdrv::test
