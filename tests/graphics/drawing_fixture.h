// The fixture of the drawing tests: an open document on the letter page
// (page_max_y 3299) with known attributes, set through the attribute calls,
// and colour index 1 already current in the printer, so a call's text shows
// colour selections only where the call changes the colour.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/document_fixture.h"

namespace psdrv::test {

// A device point as the driver writes it on the letter page: "x 3299-y ".
std::string pt(int x, int y);

// Points as the host's flat x, y word list.
std::vector<std::int16_t> flat(std::initializer_list<std::pair<int, int>> points);

// The opcodes the tests call by name.
enum Opcode : std::int16_t {
  kPolyline = 6,
  kPolymarker = 7,
  kFillArea = 9,
  kNothing = 10,
  kPrimitive = 11,
  kLineType = 15,
  kLineWidth = 16,
  kLineColour = 17,
  kMarkerType = 18,
  kMarkerHeight = 19,
  kMarkerColour = 20,
  kFillInterior = 23,
  kFillStyle = 24,
  kFillColour = 25,
  kWriteMode = 32,
  kExtendedInquiry = 102,
  kPerimeter = 104,
  kLineEnds = 108,
  kUserPattern = 112,
  kFilledRectangle = 114,
  kClipping = 129,
  kFillTint = 133,
  kPatternRotation = 134,
  kPolylineSubpaths = 136,
  kFillAreaSubpaths = 137,
  kCurvedOutline = 138,
  kCurvedFillArea = 139,
};

class DrawingTest : public DocumentTest {
 protected:
  // Opens the document; square line ends, width 1, solid line type 1, all
  // four colours index 1 (selected), a solid interior of fill colour 1 with
  // the default perimeter on, writing mode 1, no pattern rotation.
  void SetUp() override;

  // An attribute call with integers or with points; what it writes is not
  // part of the text a test looks at.
  void set(std::int16_t opcode, std::initializer_list<std::int16_t> int_in);
  void set_points(std::int16_t opcode, std::vector<std::int16_t> points);

  // What one drawing call wrote.
  std::string draw(std::int16_t opcode, std::vector<std::int16_t> points,
                   std::vector<std::int16_t> int_in = {}, std::int16_t sub_function = 0);
  std::string primitive(std::int16_t sub_function, std::vector<std::int16_t> points,
                        std::vector<std::int16_t> int_in = {});
};

}  // namespace psdrv::test
