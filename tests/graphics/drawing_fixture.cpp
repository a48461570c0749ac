#include "graphics/drawing_fixture.h"

#include <utility>

namespace psdrv::test {

std::string pt(int x, int y) { return std::to_string(x) + " " + std::to_string(3299 - y) + " "; }

std::vector<std::int16_t> flat(std::initializer_list<std::pair<int, int>> points) {
  std::vector<std::int16_t> words;
  for (const auto& [x, y] : points) {
    words.push_back(static_cast<std::int16_t>(x));
    words.push_back(static_cast<std::int16_t>(y));
  }
  return words;
}

void DrawingTest::SetUp() {
  open_document();
  set(kLineEnds, {0, 0});
  set(kLineType, {1});
  set_points(kLineWidth, {1, 0});
  set(kLineColour, {1});
  set(kMarkerColour, {1});
  set(kFillColour, {1});
  set(kFillInterior, {1});
  set(kFillStyle, {1});
  set(kPerimeter, {1, 0});
  set(kWriteMode, {1});
  set(kPatternRotation, {0});
  // A polymarker without points writes only its colour selection.
  call(kPolymarker);
  mark();
}

void DrawingTest::set(std::int16_t opcode, std::initializer_list<std::int16_t> int_in) {
  call(opcode, int_in);
  mark();
}

void DrawingTest::set_points(std::int16_t opcode, std::vector<std::int16_t> points) {
  call_with_points(opcode, {}, std::move(points));
  mark();
}

std::string DrawingTest::draw(std::int16_t opcode, std::vector<std::int16_t> points,
                              std::vector<std::int16_t> int_in, std::int16_t sub_function) {
  return written_by(opcode, std::move(int_in), std::move(points), sub_function);
}

std::string DrawingTest::primitive(std::int16_t sub_function, std::vector<std::int16_t> points,
                                   std::vector<std::int16_t> int_in) {
  return written_by(kPrimitive, std::move(int_in), std::move(points), sub_function);
}

}  // namespace psdrv::test
