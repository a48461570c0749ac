// Drawings that the driver wrote, printed by Ghostscript with the shipped
// preamble: ink where each shape must be and paper where it must not, on a
// portrait and on a landscape page.
#include <gtest/gtest.h>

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
  RasterPage print() {
    call(4);
    call(5, {}, 20);
    call(2);
    const RenderResult r = render_postscript_file(document_path());
    EXPECT_TRUE(r.ok) << r.log;
    EXPECT_EQ(r.pages.size(), 1U) << r.log;
    if (r.pages.empty()) return RasterPage(1, 1, 30, RasterKind::kGrey, {255});
    return r.pages[0];
  }
  void draw(std::int16_t opcode, std::vector<std::int16_t> points, std::vector<std::int16_t> words = {},
            std::int16_t sub_function = 0) {
    call_with_points(opcode, std::move(words), std::move(points), sub_function);
  }
  bool ink(const RasterPage& page, int x, int y, int radius_px = 1) const {
    return ink_at(page, x, y, GetParam(), radius_px);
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

INSTANTIATE_TEST_SUITE_P(Pages, PrintedDrawing,
                         ::testing::Values(PageTurn::kPortrait, PageTurn::kLandscape),
                         [](const ::testing::TestParamInfo<PageTurn>& param_info) {
                           return param_info.param == PageTurn::kPortrait ? std::string("Portrait")
                                                                          : std::string("Landscape");
                         });

}  // namespace
}  // namespace psdrv::test
