// The colour cache across the drawing calls: each call selects the colour of
// its kind only when the printer's current colour differs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/drawing_fixture.h"

namespace psdrv::test {
namespace {

using DrawingColours = DrawingTest;

TEST_F(DrawingColours, SelectedOnlyWhenTheKindsColourIsNotCurrent) {
  set(kLineColour, {2});
  set(kMarkerColour, {3});
  set(kFillColour, {3});
  const auto line = flat({{0, 0}, {1, 1}});
  const std::string line_path = "1 3298 1 0 3299 path\n";
  const auto centre = flat({{10, 10}, {5, 5}, {5, 0}, {5, 0}});
  const std::string fill = "gs gs eofill gr deflin closepath stroke gr\n";
  struct Step {
    const char* name;
    std::int16_t opcode, sub_function;
    std::vector<std::int16_t> points, int_in;
    std::string expected;
  };
  const Step steps[] = {
      {"polyline", kPolyline, 0, line, {}, "2 sci\n" + line_path + "stroke\n"},
      {"polyline again", kPolyline, 0, line, {}, line_path + "stroke\n"},
      {"marker", kPolymarker, 0, flat({{0, 0}}), {}, "3 sci\n0 3299 1 32 3 marker\n"},
      {"fill area in the marker's colour", kFillArea, 0, line, {}, line_path + fill},
      {"arc", kPrimitive, 2, centre, {0, 900}, "2 sci\n10 3289 5 5 0 90 false ellpie gs stroke gr\n"},
      {"rounded rectangle", kPrimitive, 8, flat({{0, 0}, {4, 4}}), {}, "0 3295 4 3299 rbox stroke\n"},
      {"circle", kPrimitive, 4, centre, {}, "yaxsavem currentmatrix 5 5 10 3289 translate scale circle setmatrix\n"
                                            "3 sci\n" + fill},
      {"curved outline", kCurvedOutline, 0, line, {0}, "2 sci\nnp 0 3299 mto\n1 3298 lto\nstroke\n"},
      {"filled rectangle", kFilledRectangle, 0, flat({{0, 0}, {4, 4}}), {},
       "0 3299 4 3299 4 3295 0 3295 fa\n3 sci\ngs eofill gr\n"},
      {"pie", kPrimitive, 3, centre, {0, 900}, "10 3289 5 0 90 10 3289 np mto arc\n" + fill},
      {"clipping forgets the colour", kClipping, 0, flat({{0, 0}, {9, 9}}), {0}, "greset "},
      {"bar", kPrimitive, 1, flat({{0, 0}, {4, 4}}), {},
       "0 3295 4 3295 4 3299 3 0 3299 path\n3 sci\n" + fill},
      {"a page end forgets the colmap", 5, 20, {}, {}, ""},
      {"polyline on the new page", kPolyline, 0, line, {}, "colmap 2 [1 0 0 ] put\n2 sci\n" + line_path + "stroke\n"},
  };
  for (const Step& k : steps) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(draw(k.opcode, k.points, k.int_in, k.sub_function), crlf(k.expected));
  }
}

}  // namespace
}  // namespace psdrv::test
