// The generalized drawing primitives of opcode 11: the shape of each
// primitive number and the path writers they share.
#pragma once

#include <cstdint>

namespace psdrv {

inline constexpr std::int16_t kLastPrimitive = 13;

// The shapes, by primitive number.
void primitive_bar();                 // 1
void primitive_circular_arc();        // 2
void primitive_circular_pie();        // 3
void primitive_circle();              // 4
void primitive_ellipse();             // 5
void primitive_elliptical_arc();      // 6
void primitive_elliptical_pie();      // 7
void primitive_round_box();           // 8
void primitive_filled_round_box();    // 9
void primitive_curved_outline();      // 12
void primitive_curved_fill_area();    // 13

// The centre point, both radii and both angles (tenths, written as degrees).
void put_arc_operands(std::int16_t x, std::int16_t y, std::int16_t rx, std::int16_t ry,
                      std::int16_t a0, std::int16_t a1);
// The outline of an arc with the line colour and the line ends.
void put_arc_outline(std::int16_t x, std::int16_t y, std::int16_t rx, std::int16_t ry,
                     std::int16_t a0, std::int16_t a1);
// The path of a whole ellipse around (x, y).
void put_ellipse_path(std::int16_t x, std::int16_t y, std::int16_t rx, std::int16_t ry);
// The rounded rectangle between the corners pts_in[0] and pts_in[1], once
// they are ordered so that x0 <= x1 and y0 <= y1.
void put_round_box();

}  // namespace psdrv
