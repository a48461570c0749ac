// Fill areas (opcodes 9 and 137), the filled rectangle (114) and the fill
// painter they share with the primitives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/driver_state.h"
#include "graphics/drawing_fixture.h"

namespace psdrv::test {
namespace {

using FillArea = DrawingTest;

const std::vector<std::int16_t> kTriangle = flat({{100, 100}, {200, 100}, {200, 300}});
const std::string kTrianglePath = "200 2999 200 3199 2 100 3199 path\n";

struct PaintCase {
  const char* name;
  std::int16_t write_mode, interior, perimeter;
  std::string expected;  // after the path
};

TEST_F(FillArea, WritingModeInteriorAndPerimeter) {
  const PaintCase cases[] = {
      {"solid, perimeter", 1, 1, 1, "gs gs eofill gr deflin closepath stroke gr\n"},
      {"solid, no perimeter", 1, 1, 0, "gs eofill gr\n"},
      {"hollow, no perimeter", 1, 0, 0, "gs 1 stint\neofill gr\n"},
      {"hollow, perimeter", 1, 0, 1, "gs 1 stint\ngs eofill gr deflin closepath stroke gr\n"},
      {"mode 2 solid, perimeter", 2, 1, 1, "gs gs eofill gr deflin closepath stroke gr\n"},
      {"mode 2 hollow, perimeter", 2, 0, 1, "gs deflin closepath stroke gr\n"},
  };
  for (const PaintCase& k : cases) {
    SCOPED_TRACE(k.name);
    set(kWriteMode, {k.write_mode});
    set(kFillInterior, {k.interior});
    set(kPerimeter, {k.perimeter});
    // A hollow interior's tint leaves the colour unknown: select it again.
    call(kPolymarker);
    mark();
    EXPECT_EQ(draw(kFillArea, kTriangle), crlf(kTrianglePath + k.expected));
  }
}

TEST_F(FillArea, HollowInModeTwoWithoutPerimeterWritesNothing) {
  set(kWriteMode, {2});
  set(kFillInterior, {0});
  set(kPerimeter, {0});
  set(kFillColour, {5});
  EXPECT_EQ(draw(kFillArea, kTriangle), "");
  EXPECT_EQ(draw(kFillAreaSubpaths, kTriangle, {2}), "");
}

TEST_F(FillArea, NoPointsWritesNothing) {
  // A fill would paint the path that the last fill left behind.
  set(kFillColour, {5});
  EXPECT_EQ(draw(kFillArea, {}), "");
  EXPECT_EQ(draw(kFillAreaSubpaths, {}, {}), crlf("np 5 sci\ngs gs eofill gr deflin closepath stroke gr\n"))
      << "the sub-path form clears the path first";
}

TEST_F(FillArea, FillColourIndexZeroHasNoTint) {
  set(kFillColour, {0});
  set(kFillInterior, {0});
  set(kPerimeter, {0});
  EXPECT_EQ(draw(kFillArea, kTriangle), crlf(kTrianglePath + "0 sci\ngs eofill gr\n"));
}

TEST_F(FillArea, SubpathsTakeTheBreaksOfIntIn) {
  const auto square = flat({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {2, 2}, {4, 2}, {4, 4}});
  EXPECT_EQ(draw(kFillAreaSubpaths, square, {4}),
            crlf("np 0 3289 10 3289 10 3299 3 0 3299 dpath\n4 3295 4 3297 2 2 3297 dpath\n"
                 "gs gs eofill gr deflin closepath stroke gr\n"));
  EXPECT_EQ(draw(kFillArea, square, {4}),
            crlf("4 3295 4 3297 2 3297 0 3289 10 3289 10 3299 6 0 3299 path\n"
                 "gs gs eofill gr deflin closepath stroke gr\n"));
}

TEST_F(FillArea, PerimeterWithTheLineAttributes) {
  set(kLineColour, {2});
  set_points(kLineWidth, {7, 0});
  set(kLineType, {2});
  set(kPerimeter, {1, 1});
  const std::string with_line =
      "gs gs eofill gr 2 sci\n7 setlinewidth [44 20]0 setdash closepath stroke gr\n";
  EXPECT_EQ(draw(kFillArea, kTriangle), crlf(kTrianglePath + with_line));
  // The closing gr gave the printer back the fill colour.
  EXPECT_EQ(draw(kFillArea, kTriangle), crlf(kTrianglePath + with_line));
  EXPECT_EQ(draw(kPolyline, kTriangle), crlf("2 sci\n" + kTrianglePath + "stroke\n"));
  // The filled rectangle never has a perimeter; the bar (outline flag 0)
  // keeps the default one.
  EXPECT_EQ(draw(kFilledRectangle, flat({{0, 0}, {10, 10}})),
            crlf("0 3299 10 3299 10 3289 0 3289 fa\n1 sci\ngs eofill gr\n"));
  EXPECT_EQ(primitive(1, flat({{0, 0}, {10, 10}})),
            crlf("0 3289 10 3289 10 3299 3 0 3299 path\ngs gs eofill gr deflin closepath stroke gr\n"));
}

TEST_F(FillArea, PerimeterLineAttributesWithADirectFillColour) {
  call(5, {25, 0, 0, 0, 400}, 18500);
  set(kPerimeter, {1, 1});
  set(kLineColour, {2});
  EXPECT_EQ(draw(kFillArea, kTriangle),
            crlf(kTrianglePath + ".4 setgray\ngs gs eofill gr 2 sci\n1 setlinewidth []0 setdash "
                                 "closepath stroke gr\n"));
  EXPECT_EQ(draw(kFillArea, kTriangle),
            crlf(kTrianglePath + ".4 setgray\ngs gs eofill gr 2 sci\n1 setlinewidth []0 setdash "
                                 "closepath stroke gr\n"))
      << "a direct colour is written every time";
}

using FilledRectangle = DrawingTest;

TEST_F(FilledRectangle, CornersAsGiven) {
  struct Case {
    const char* name;
    std::vector<std::int16_t> corners;
    std::string expected;
  };
  const Case cases[] = {
      {"ordered", flat({{100, 100}, {300, 200}}), "100 3199 300 3199 300 3099 100 3099 fa\n"},
      {"not sorted", flat({{300, 200}, {100, 100}}), "300 3099 100 3099 100 3199 300 3199 fa\n"},
      {"no width", flat({{10, 100}, {10, 200}}), "10 3199 11 3199 11 3099 10 3099 fa\n"},
      {"no height", flat({{10, 100}, {20, 100}}), "10 3199 20 3199 20 3198 10 3198 fa\n"},
      {"a point", flat({{10, 100}, {10, 100}}), "10 3199 11 3199 11 3198 10 3198 fa\n"},
      // At the largest coordinate the extra unit goes back, not round.
      {"no width at the edge", flat({{32767, 100}, {32767, 200}}),
       "32767 3199 32766 3199 32766 3099 32767 3099 fa\n"},
      {"no height at the edge", flat({{10, 32767}, {20, 32767}}),
       "10 -29468 20 -29468 20 -29467 10 -29467 fa\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(draw(kFilledRectangle, k.corners), crlf(k.expected + "gs eofill gr\n"));
    EXPECT_EQ(state.perimeter_on, 1) << "the perimeter is back on after the call";
  }
}

TEST_F(FilledRectangle, HollowInModeTwoWritesNothingEvenWithThePerimeterOn) {
  set(kWriteMode, {2});
  set(kFillInterior, {0});
  set(kFillColour, {3});
  EXPECT_EQ(draw(kFilledRectangle, flat({{100, 100}, {300, 200}})), "");
  EXPECT_EQ(state.perimeter_on, 1);
  set(kPerimeter, {0});
  EXPECT_EQ(draw(kFilledRectangle, flat({{100, 100}, {300, 200}})), "");
  EXPECT_EQ(state.perimeter_on, 0);
}

using CurvedPath = DrawingTest;

TEST_F(CurvedPath, FlagBytesStartCurvesAndSubpaths) {
  struct Case {
    const char* name;
    std::vector<std::int16_t> points;
    std::vector<std::int16_t> flags;  // int_in: two flag bytes a word, low first
    std::string path;
  };
  const auto four = flat({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
  const auto seven = flat({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}});
  const Case cases[] = {
      {"one curve", four, {1, 0}, "np 0 3299 mto\n0 3199 100 3199 100 3299 cto\n"},
      {"lines", four, {0, 0}, "np 0 3299 mto\n0 3199 lto\n100 3199 lto\n100 3299 lto\n"},
      {"sub-path at point 2", four, {0, 2},
       "np 0 3299 mto\n0 3199 lto\n100 3199 mto\n100 3299 lto\n"},
      {"sub-path flags inside a curve are not looked at", four, {0x0201, 0x0202},
       "np 0 3299 mto\n0 3199 100 3199 100 3299 cto\n"},
      {"curve flags on control points are not looked at", seven, {0x0101, 0x0001, 0, 0},
       "np 0 3299 mto\n1 3298 2 3297 3 3296 cto\n4 3295 lto\n5 3294 lto\n6 3293 lto\n"},
      {"an end point starts the next curve", seven, {1, 0x0100, 0, 0},
       "np 0 3299 mto\n1 3298 2 3297 3 3296 cto\n4 3295 5 3294 6 3293 cto\n"},
      {"a curve after a line", seven, {0x0100, 0, 0, 0},
       "np 0 3299 mto\n1 3298 lto\n2 3297 3 3296 4 3295 cto\n5 3294 lto\n6 3293 lto\n"},
      // A curve that lacks points is drawn as lines to the points it has.
      {"a curve with two points of three", flat({{0, 0}, {1, 1}, {2, 2}}), {1, 0},
       "np 0 3299 mto\n1 3298 lto\n2 3297 lto\n"},
      {"a curve with one point of three", flat({{0, 0}, {1, 1}}), {1}, "np 0 3299 mto\n1 3298 lto\n"},
      {"a curve flagged at the last point", four, {0, 0x0100},
       "np 0 3299 mto\n0 3199 lto\n100 3199 lto\n100 3299 lto\n"},
      {"a curve cut short after a whole one", seven, {1, 0, 1, 0},
       "np 0 3299 mto\n1 3298 2 3297 3 3296 cto\n4 3295 lto\n5 3294 lto\n6 3293 lto\n"},
      {"the points of a short curve keep their sub-path flags", seven, {1, 0, 0x0201, 0},
       "np 0 3299 mto\n1 3298 2 3297 3 3296 cto\n4 3295 lto\n5 3294 mto\n6 3293 lto\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(draw(kCurvedOutline, k.points, k.flags), crlf(k.path + "stroke\n"));
    EXPECT_EQ(draw(kCurvedFillArea, k.points, k.flags),
              crlf(k.path + "gs gs eofill gr deflin closepath stroke gr\n"));
  }
}

TEST_F(CurvedPath, OnePointHasNoMinimum) {
  set(kLineColour, {4});
  EXPECT_EQ(draw(kCurvedOutline, flat({{100, 100}}), {0}), crlf("4 sci\nnp 100 3199 mto\nstroke\n"));
  EXPECT_EQ(draw(kCurvedFillArea, flat({{100, 100}}), {0}),
            crlf("np 100 3199 mto\n1 sci\ngs gs eofill gr deflin closepath stroke gr\n"));
}

TEST_F(CurvedPath, FillTakesTheLineAttributesForItsPerimeter) {
  set(kPerimeter, {1, 1});
  set(kLineColour, {2});
  EXPECT_EQ(draw(kCurvedFillArea, flat({{0, 0}, {10, 0}}), {0}),
            crlf("np 0 3299 mto\n10 3299 lto\ngs gs eofill gr 2 sci\n1 setlinewidth []0 setdash "
                 "closepath stroke gr\n"));
  set(kWriteMode, {2});
  set(kFillInterior, {0});
  EXPECT_EQ(draw(kCurvedFillArea, flat({{0, 0}, {10, 0}}), {0}),
            crlf("np 0 3299 mto\n10 3299 lto\ngs 2 sci\n1 setlinewidth []0 setdash "
                 "closepath stroke gr\n"))
      << "no early exit, only the interior is left out";
}

}  // namespace
}  // namespace psdrv::test
