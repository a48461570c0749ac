// Drawings that the driver wrote, printed by Ghostscript with the shipped
// preamble: ink where each shape must be and paper where it must not, on a
// portrait and on a landscape page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/printed_document_fixture.h"
#include "support/render.h"

namespace psdrv::test {
namespace {

class PrintedDrawing : public PrintedDocumentTest, public ::testing::WithParamInterface<PageTurn> {
 protected:
  void SetUp() override {
    open_workstation();
    if (GetParam() == PageTurn::kLandscape) call(5, {1}, 27);
    call(108, {0, 0});
    call(23, {1});
    call(25, {1});
    call(17, {1});
    call(104, {0});
  }
  // Shows the page, closes the document and prints it.
  RasterPage print(int dpi = 30) {
    const std::vector<RasterPage> pages = print_pages(1, dpi);
    if (pages.empty()) return RasterPage(1, 1, dpi, RasterKind::kGrey, {255});
    return pages[0];
  }
  // The same for a document of `count` pages, the last one not yet shown.
  std::vector<RasterPage> print_pages(std::size_t count, int dpi = 30) {
    call(4);
    call(5, {}, 20);
    call(2);
    RenderOptions options;
    options.dpi = dpi;
    const RenderResult r = render_postscript_file(document_path(), options);
    EXPECT_TRUE(r.ok) << r.log;
    EXPECT_EQ(r.pages.size(), count) << r.log;
    return r.pages;
  }
  void draw(std::int16_t opcode, std::vector<std::int16_t> points, std::vector<std::int16_t> words = {},
            std::int16_t sub_function = 0) {
    call_with_points(opcode, std::move(words), std::move(points), sub_function);
  }
  bool ink(const RasterPage& page, int x, int y, int radius_px = 1) const {
    return ink_at(page, x, y, GetParam(), radius_px);
  }
  // Changes between ink and paper along the host's straight line from
  // (x0, y0) to (x1, y1), looked at every `step` units.
  int changes_along(const RasterPage& page, int x0, int y0, int x1, int y1, int step = 2) const {
    int changes = 0;
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / step;
    bool last = ink(page, x0, y0, 0);
    for (int i = 1; i <= steps; ++i) {
      const bool now = ink(page, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, 0);
      changes += now != last;
      last = now;
    }
    return changes;
  }
  double dark(const RasterPage& page, int x0, int y0, int x1, int y1) const {
    return dark_fraction(page, x0, y0, x1, y1, GetParam());
  }
};

TEST_P(PrintedDrawing, PolylineFollowsItsPath) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  call_with_points(16, {}, {9, 0});
  draw(6, {300, 300, 1000, 300, 1000, 800});
  const RasterPage page = print();
  EXPECT_TRUE(ink(page, 650, 300));
  EXPECT_TRUE(ink(page, 1000, 550));
  EXPECT_FALSE(ink(page, 650, 550, 3));
}

TEST_P(PrintedDrawing, EveryMarkerTypeStandsAtItsPoint) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  call_with_points(19, {}, {0, 100});
  for (std::int16_t type = 1; type <= 8; ++type) {
    call(18, {type});
    draw(7, {static_cast<std::int16_t>(250 * type), 1000});
  }
  const RasterPage page = print();
  for (int type = 1; type <= 8; ++type) {
    const int x = 250 * type;
    EXPECT_GT(dark(page, x - 60, 940, x + 60, 1060), 0.0) << "marker " << type;
    EXPECT_EQ(dark(page, x + 100, 900, x + 150, 1100), 0.0) << "between markers " << type;
  }
}

TEST_P(PrintedDrawing, SolidHatchAndTintFills) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  draw(9, {300, 1200, 700, 1200, 700, 1500, 300, 1500});  // solid
  call(23, {3});
  call(24, {1});
  draw(11, {800, 1200, 1200, 1500}, {}, 1);  // hatch bar
  call(23, {2});
  call(24, {4});
  draw(11, {1300, 1200, 1700, 1500}, {}, 1);  // half tint bar
  const RasterPage page = print();
  const double solid = mean_darkness(page, 350, 1250, 650, 1450, GetParam());
  const double hatch = dark(page, 850, 1250, 1150, 1450);
  const double tint = mean_darkness(page, 1350, 1250, 1650, 1450, GetParam());
  EXPECT_GT(solid, 0.95);
  EXPECT_GT(hatch, 0.03) << "the hatch has lines";
  EXPECT_LT(hatch, 0.7) << "and gaps between them";
  EXPECT_GT(tint, 0.2);
  EXPECT_LT(tint, solid - 0.2) << "a tint is lighter than the solid fill";
}

TEST_P(PrintedDrawing, CircleEllipseAndPie) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  draw(11, {500, 1900, 0, 0, 150, 0}, {}, 4);          // circle, radius 150
  draw(11, {1100, 1900, 250, 100}, {}, 5);             // ellipse 250 x 100
  draw(11, {1800, 1900, 0, 0, 0, 0, 200, 0}, {0, 900}, 3);  // quarter pie
  const RasterPage page = print();
  EXPECT_TRUE(ink(page, 500, 1900));
  EXPECT_TRUE(ink(page, 620, 1900));
  EXPECT_FALSE(ink(page, 680, 1900));
  EXPECT_FALSE(ink(page, 630, 2030)) << "outside the circle's diagonal";
  EXPECT_TRUE(ink(page, 1320, 1900));
  EXPECT_FALSE(ink(page, 1100, 2040));
  EXPECT_TRUE(ink(page, 1100, 1980));
  EXPECT_TRUE(ink(page, 1900, 1800)) << "the pie's quarter lies above and right of its centre";
  EXPECT_FALSE(ink(page, 1700, 2000));
  EXPECT_FALSE(ink(page, 1700, 1800));
}

TEST_P(PrintedDrawing, ArcWithArrowheadRoundedRectangleAndBezier) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  call_with_points(16, {}, {5, 0});
  call(108, {0, 1});
  draw(11, {500, 2300, 0, 0, 0, 0, 150, 0}, {0, 1800}, 2);  // upper half, arrow at its end
  call(108, {0, 0});
  draw(11, {800, 2200, 1200, 2450}, {}, 8);  // rounded rectangle
  draw(138, {1400, 2400, 1500, 2100, 1700, 2100, 1800, 2400}, {1});
  const RasterPage page = print();
  EXPECT_TRUE(ink(page, 500, 2150)) << "top of the arc";
  EXPECT_FALSE(ink(page, 500, 2450, 2)) << "the lower half is not drawn";
  EXPECT_GT(dark(page, 310, 2260, 390, 2360), 0.1) << "the arrowhead at 180 degrees";
  EXPECT_TRUE(ink(page, 1000, 2200));
  EXPECT_FALSE(ink(page, 1000, 2325, 3));
  EXPECT_TRUE(ink(page, 1600, 2175)) << "the middle of the curve";
  EXPECT_FALSE(ink(page, 1600, 2400, 2)) << "the curve is not its chord";
}

TEST_P(PrintedDrawing, ClipRectangleCutsAFillAtItsEdges) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  draw(129, {1900, 2150, 2300, 2450}, {1});
  draw(114, {1800, 2100, 2400, 2500});
  draw(129, {}, {0});
  draw(114, {2000, 700, 2100, 800});  // clipping is off again
  const RasterPage page = print();
  EXPECT_TRUE(ink(page, 2100, 2300));
  EXPECT_TRUE(ink(page, 1920, 2300));
  EXPECT_FALSE(ink(page, 1860, 2300));
  EXPECT_FALSE(ink(page, 2340, 2300));
  EXPECT_FALSE(ink(page, 2100, 2120));
  EXPECT_TRUE(ink(page, 2050, 750)) << "outside the old rectangle after clipping off";
}

TEST_P(PrintedDrawing, ClipRectangleHoldsOnTheNextPage) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  draw(129, {1900, 2150, 2300, 2450}, {1});
  call(4);
  call(5, {}, 20);
  draw(114, {1800, 2100, 2400, 2500});
  const std::vector<RasterPage> pages = print_pages(2);
  ASSERT_EQ(pages.size(), 2U);
  EXPECT_TRUE(ink(pages[1], 2100, 2300));
  EXPECT_FALSE(ink(pages[1], 1860, 2300)) << "left of the clip";
  EXPECT_FALSE(ink(pages[1], 2340, 2300)) << "right of the clip";
  EXPECT_FALSE(ink(pages[1], 2100, 2120)) << "above the clip";
}

TEST_P(PrintedDrawing, RoundEndsLeaveTheDashesTheirGaps) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  call_with_points(16, {}, {25, 0});
  call(108, {2, 2});
  call(15, {2});
  draw(6, {300, 1000, 2000, 1000});
  // Dashes of no length: no dots along the line (a hair at most, where the
  // interpreter marks the pixels that a dash of no width touches), and the
  // two round ends.
  call(113, {0x0000});
  call(15, {7});
  draw(6, {300, 1500, 2000, 1500});
  const RasterPage page = print(100);
  EXPECT_GE(changes_along(page, 340, 1000, 1960, 1000), 20) << "dashes with gaps between them";
  EXPECT_TRUE(ink(page, 290, 1000, 0)) << "the round start";
  EXPECT_TRUE(ink(page, 2010, 1000, 0)) << "the round end";
  EXPECT_FALSE(ink(page, 280, 1000, 0));
  EXPECT_LT(dark(page, 340, 1480, 1960, 1520), 0.1) << "no dots along an invisible line";
  EXPECT_TRUE(ink(page, 300, 1500, 0));
  EXPECT_TRUE(ink(page, 2000, 1500, 0));
}

TEST_P(PrintedDrawing, UserStyleOfSixteenOnesIsSolid) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  call_with_points(16, {}, {5, 0});
  call(113, {-1});
  call(15, {7});
  draw(6, {300, 1000, 2000, 1000});
  const RasterPage page = print(100);
  EXPECT_EQ(changes_along(page, 310, 1000, 1990, 1000), 0);
  EXPECT_TRUE(ink(page, 1150, 1000, 0));
}

// Styles of more runs than a Level 1 printer's dash array holds, drawn at
// one pixel a unit: every 4 units along the line are ink exactly where the
// style has a 1, from the line's start on and in the periods after it (the
// render helper reports a dash array of more than 11 numbers as an error).
TEST_P(PrintedDrawing, UserStylesOfManyRunsDrawTheirBitsFromTheLinesStart) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  const std::uint16_t styles[] = {0xAAAA, 0x5555, 0x1115, 0xB6DB, 0xDB6D, 0x8001};
  constexpr int kStart = 301;
  call_with_points(16, {}, {7, 0});
  call(15, {7});
  for (std::size_t i = 0; i < std::size(styles); ++i) {
    call(113, {static_cast<std::int16_t>(styles[i])});
    const auto y = static_cast<std::int16_t>(600 + 100 * i);
    draw(6, {kStart, y, kStart + 64 * 4, y});
  }
  const RasterPage page = print(300);
  for (std::size_t i = 0; i < std::size(styles); ++i) {
    const int y = 600 + 100 * static_cast<int>(i);
    for (int cell = 0; cell < 64; ++cell) {
      const bool bit = (styles[i] & (0x8000u >> (cell % 16))) != 0;
      EXPECT_EQ(ink(page, kStart + 4 * cell + 2, y, 0), bit)
          << std::hex << styles[i] << std::dec << ", unit " << 4 * cell;
    }
  }
}

TEST_P(PrintedDrawing, EmptyPolylineLeavesTheBarAlone) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  draw(11, {800, 1000, 1200, 1300}, {}, 1);
  call_with_points(16, {}, {41, 0});
  draw(6, {});
  const RasterPage page = print(100);
  EXPECT_TRUE(ink(page, 1000, 1150, 0));
  EXPECT_FALSE(ink(page, 788, 1150, 0)) << "left of the bar";
  EXPECT_FALSE(ink(page, 1000, 1312, 0)) << "below the bar";
}

TEST_P(PrintedDrawing, ArrowedSubpathsStayApart) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  call_with_points(16, {}, {5, 0});
  call(108, {1, 1});
  draw(136, {300, 1000, 900, 1000, 1300, 1000, 1900, 1000}, {0});
  const RasterPage page = print(100);
  EXPECT_TRUE(ink(page, 600, 1000, 0));
  EXPECT_TRUE(ink(page, 1600, 1000, 0));
  EXPECT_FALSE(ink(page, 1100, 1000, 1)) << "nothing joins the two sub-paths";
  // Heads, wider than the line, at the first and at the last point only.
  EXPECT_TRUE(ink(page, 330, 993, 0) && ink(page, 330, 1007, 0));
  EXPECT_TRUE(ink(page, 1870, 993, 0) && ink(page, 1870, 1007, 0));
  EXPECT_FALSE(ink(page, 870, 993, 0) || ink(page, 1330, 993, 0));
}

TEST_P(PrintedDrawing, HatchLinesRunAsTheHostDrewThem) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  call(23, {3});
  call(24, {5});  // horizontal lines
  draw(11, {300, 1200, 1100, 1800}, {}, 1);
  call(24, {4});  // vertical lines
  draw(11, {1300, 1200, 2100, 1800}, {}, 1);
  const RasterPage page = print(100);
  EXPECT_EQ(changes_along(page, 340, 1500, 1060, 1500), 0) << "along a horizontal line";
  EXPECT_GE(changes_along(page, 700, 1240, 700, 1760), 20) << "across horizontal lines";
  EXPECT_GE(changes_along(page, 1340, 1500, 2060, 1500), 20) << "across vertical lines";
  EXPECT_EQ(changes_along(page, 1700, 1240, 1700, 1760), 0) << "along a vertical line";
}

INSTANTIATE_TEST_SUITE_P(Pages, PrintedDrawing,
                         ::testing::Values(PageTurn::kPortrait, PageTurn::kLandscape),
                         [](const ::testing::TestParamInfo<PageTurn>& param_info) {
                           return param_info.param == PageTurn::kPortrait ? std::string("Portrait")
                                                                          : std::string("Landscape");
                         });

}  // namespace
}  // namespace psdrv::test
