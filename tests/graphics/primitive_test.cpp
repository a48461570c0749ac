// The generalized drawing primitives of opcode 11.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/driver_state.h"
#include "graphics/drawing_fixture.h"

namespace psdrv::test {
namespace {

using Primitive = DrawingTest;

constexpr const char* kFill = "gs gs eofill gr deflin closepath stroke gr\n";

// Centre (1000, 1000) in pts_in[0], the circle radius in pts_in[2].x and the
// arc radius in pts_in[3].x; elliptical radii in pts_in[1].
std::vector<std::int16_t> round_shape(int r) { return flat({{1000, 1000}, {0, 0}, {r, 0}, {r, 0}}); }
std::vector<std::int16_t> elliptical(int rx, int ry) { return flat({{1000, 1000}, {rx, ry}}); }

TEST_F(Primitive, Bar) {
  const std::string bar = "100 3099 300 3099 300 3199 3 100 3199 path\n";
  EXPECT_EQ(primitive(1, flat({{300, 200}, {100, 100}})), crlf(bar + kFill));
  EXPECT_EQ(primitive(1, flat({{100, 100}, {300, 200}})), crlf(bar + kFill));
  // After the sub-path fill area, the bar is still one plain path.
  draw(kFillAreaSubpaths, flat({{0, 0}, {1, 1}, {2, 2}}), {2});
  EXPECT_EQ(primitive(1, flat({{300, 200}, {100, 100}}), {2}), crlf(bar + kFill));
  EXPECT_EQ(state.subpath_mode, 1) << "the sub-path mode is restored";
  EXPECT_EQ(primitive(1, flat({{100, 100}, {100, 100}})),
            crlf("100 3199 100 3199 100 3199 3 100 3199 path\n") + crlf(kFill))
      << "a bar without width or height is drawn as given";
}

TEST_F(Primitive, BarInModeTwo) {
  set(kWriteMode, {2});
  set(kFillInterior, {0});
  EXPECT_EQ(primitive(1, flat({{100, 100}, {300, 200}})),
            crlf("100 3099 300 3099 300 3199 3 100 3199 path\ngs deflin closepath stroke gr\n"));
  set(kPerimeter, {0});
  set(kFillColour, {2});
  EXPECT_EQ(primitive(1, flat({{100, 100}, {300, 200}})), "");
}

struct ShapeCase {
  const char* name;
  std::int16_t sub_function;
  std::vector<std::int16_t> points;
  std::vector<std::int16_t> angles;
  std::string expected;
};

TEST_F(Primitive, Shapes) {
  const ShapeCase cases[] = {
      {"circular arc", 2, round_shape(200), {0, 900}, "1000 2299 200 200 0 90 false ellpie gs stroke gr\n"},
      {"circular arc, tenths", 2, round_shape(200), {5, 905},
       "1000 2299 200 200 .5 90.5 false ellpie gs stroke gr\n"},
      {"circular pie, whole degrees", 3, round_shape(100), {901, 1800},
       std::string("1000 2299 100 91 180 1000 2299 np mto arc\n") + kFill},
      // Negative angles round up as positive ones do.
      {"circular pie, negative angle", 3, round_shape(100), {-905, 0},
       std::string("1000 2299 100 -90 0 1000 2299 np mto arc\n") + kFill},
      {"circular pie, negative whole degrees", 3, round_shape(100), {-900, -1800},
       std::string("1000 2299 100 -90 -180 1000 2299 np mto arc\n") + kFill},
      {"circular pie, small angles", 3, round_shape(100), {-9, 1},
       std::string("1000 2299 100 0 1 1000 2299 np mto arc\n") + kFill},
      {"circular pie, negative tenths", 3, round_shape(100), {-901, -909},
       std::string("1000 2299 100 -90 -90 1000 2299 np mto arc\n") + kFill},
      {"circle", 4, flat({{500, 800}, {0, 0}, {150, 0}}), {},
       std::string("yaxsavem currentmatrix 150 150 500 2499 translate scale circle setmatrix\n") + kFill},
      {"ellipse", 5, flat({{500, 800}, {150, 80}}), {},
       std::string("yaxsavem currentmatrix 150 80 500 2499 translate scale circle setmatrix\n") + kFill},
      {"elliptical arc", 6, elliptical(300, 200), {0, 1800},
       "1000 2299 300 200 0 180 false ellpie gs stroke gr\n"},
      {"elliptical pie", 7, elliptical(300, 200), {-450, 2700},
       std::string("1000 2299 300 200 -45 270 true ellpie\n") + kFill},
      {"rounded rectangle", 8, flat({{100, 100}, {300, 200}}), {}, "100 3099 300 3199 rbox stroke\n"},
      {"rounded rectangle, corners swapped", 8, flat({{300, 200}, {100, 100}}), {},
       "100 3099 300 3199 rbox stroke\n"},
      {"filled rounded rectangle", 9, flat({{300, 100}, {100, 200}}), {},
       std::string("100 3099 300 3199 rbox ") + kFill},
      {"curved outline", 12, flat({{0, 0}, {0, 100}, {100, 100}, {100, 0}}), {1, 0},
       "np 0 3299 mto\n0 3199 100 3199 100 3299 cto\nstroke\n"},
      {"curved fill area", 13, flat({{0, 0}, {100, 0}}), {0, 0},
       std::string("np 0 3299 mto\n100 3299 lto\n") + kFill},
  };
  for (const ShapeCase& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(primitive(k.sub_function, k.points, k.angles), crlf(k.expected));
  }
}

TEST_F(Primitive, NothingForEmptyShapes) {
  // A colour change is pending, so any output at all would show.
  set(kLineColour, {2});
  set(kFillColour, {3});
  const ShapeCase cases[] = {
      {"arc of radius 0", 2, round_shape(0), {0, 900}, ""},
      {"arc of negative radius", 2, round_shape(-5), {0, 900}, ""},
      {"pie of radius 0", 3, round_shape(0), {0, 900}, ""},
      {"circle of radius 0", 4, flat({{500, 800}, {0, 0}, {0, 0}}), {}, ""},
      {"ellipse without height", 5, elliptical(150, 0), {}, ""},
      {"ellipse of negative width", 5, elliptical(-1, 80), {}, ""},
      {"elliptical arc without width", 6, elliptical(0, 200), {0, 900}, ""},
      {"elliptical pie without height", 7, elliptical(300, -2), {0, 900}, ""},
      {"rounded rectangle without width", 8, flat({{100, 100}, {100, 200}}), {}, ""},
      {"filled rounded rectangle without height", 9, flat({{100, 100}, {300, 100}}), {}, ""},
      {"curved outline of one point", 12, flat({{100, 100}}), {0}, ""},
      {"curved fill area of one point", 13, flat({{100, 100}}), {0}, ""},
      {"primitive 0", 0, round_shape(100), {0, 900}, ""},
      {"primitive 14", 14, round_shape(100), {0, 900}, ""},
      {"primitive -1", -1, round_shape(100), {0, 900}, ""},
  };
  for (const ShapeCase& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(primitive(k.sub_function, k.points, k.angles), k.expected);
  }
}

TEST_F(Primitive, ShapesSelectTheirColourKind) {
  set(kLineColour, {2});
  set(kFillColour, {3});
  EXPECT_EQ(primitive(2, round_shape(200), {0, 900}),
            crlf("2 sci\n1000 2299 200 200 0 90 false ellpie gs stroke gr\n"));
  EXPECT_EQ(primitive(8, flat({{100, 100}, {300, 200}})), crlf("100 3099 300 3199 rbox stroke\n"));
  EXPECT_EQ(primitive(9, flat({{100, 100}, {300, 200}})),
            crlf("100 3099 300 3199 rbox 3 sci\n") + crlf(kFill));
  EXPECT_EQ(primitive(12, flat({{0, 0}, {1, 0}}), {0}), crlf("2 sci\nnp 0 3299 mto\n1 3299 lto\nstroke\n"));
}

TEST_F(Primitive, EllipseInModeTwoWithoutPerimeter) {
  set(kWriteMode, {2});
  set(kFillInterior, {0});
  set(kPerimeter, {0});
  EXPECT_EQ(primitive(5, flat({{500, 800}, {150, 80}})),
            crlf("yaxsavem currentmatrix 150 80 500 2499 translate scale circle setmatrix\ngs gr\n"));
}

TEST_F(Primitive, ArcEnds) {
  const std::string operands = "1000 2299 200 200 0 90 ";
  const std::string start_operands = "1000 2299 200 200 0 0 ";
  const std::string square = operands + "false ellpie gs stroke gr\n";
  const std::string end_round = operands + "false ellpie roundarc\n";
  const std::string start_round = start_operands + "false ellpie roundarc\n";
  struct Case {
    const char* name;
    std::int16_t begin, end, width;
    std::string expected;
  };
  const Case cases[] = {
      {"round, width 5", 2, 2, 5, square},
      {"round, width 6 draws as 5", 2, 2, 6, square},
      {"round, width 7", 2, 2, 7, square + end_round + start_round},
      {"round end, width 7", 0, 2, 7, square + end_round},
      {"round start, width 7", 2, 0, 7, square + start_round},
      {"arrow start", 1, 0, 1, "true false " + operands + "arrowarc\n"},
      {"arrow end", 0, 1, 1, "false true " + operands + "arrowarc\n"},
      {"arrows", 1, 1, 7, "true true " + operands + "arrowarc\n"},
      {"arrow start, round end", 1, 2, 7, "true false " + operands + "arrowarc\n" + end_round},
      {"round start, arrow end", 2, 1, 9, "false true " + operands + "arrowarc\n" + start_round},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    set(kLineEnds, {k.begin, k.end});
    set_points(kLineWidth, {k.width, 0});
    EXPECT_EQ(primitive(2, round_shape(200), {0, 900}), crlf(k.expected));
  }
  set(kLineEnds, {2, 2});
  EXPECT_EQ(primitive(6, elliptical(300, 200), {100, 200}),
            crlf("1000 2299 300 200 10 20 false ellpie gs stroke gr\n"
                 "1000 2299 300 200 10 20 false ellpie roundarc\n"
                 "1000 2299 300 200 10 10 false ellpie roundarc\n"));
}

}  // namespace
}  // namespace psdrv::test
