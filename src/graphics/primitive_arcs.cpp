// Arcs and pies (primitives 2, 3, 6 and 7). Angles come in tenths of a
// degree; the elliptical procedures take them as degrees with one decimal,
// the circular pie in whole degrees. A zero or negative radius draws nothing.
#include "core/driver_state.h"
#include "graphics/colour.h"
#include "graphics/fills.h"
#include "graphics/primitives.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

// Round ends are left out of thin lines, where they would not show.
constexpr std::int16_t kThinnestRoundEnds = 5;

// Tenths of a degree as whole degrees, rounded up: 901 gives 91, -905 gives
// -90, -900 gives -90. (Division truncates toward zero, which rounds the
// negative angles up already.)
std::int16_t whole_degrees(std::int16_t tenths) {
  return static_cast<std::int16_t>(tenths > 0 ? (tenths + 9) / 10 : tenths / 10);
}

void put_arc_start_end(std::int16_t x, std::int16_t y, std::int16_t rx, std::int16_t ry,
                       std::int16_t a0, std::int16_t a1) {
  put_arc_operands(x, y, rx, ry, a0, a1);
  ps_put_string("false ellpie roundarc\n");
}

}  // namespace

void put_arc_operands(std::int16_t x, std::int16_t y, std::int16_t rx, std::int16_t ry,
                      std::int16_t a0, std::int16_t a1) {
  ps_put_point(x, y);
  ps_put_int(rx);
  ps_put_int(ry);
  ps_put_tenths(a0);
  ps_put_tenths(a1);
}

void put_arc_outline(std::int16_t x, std::int16_t y, std::int16_t rx, std::int16_t ry,
                     std::int16_t a0, std::int16_t a1) {
  put_colour(kColourLine);
  const bool begin_arrow = state.line_begin_style == kLineEndArrow;
  const bool end_arrow = state.line_end_style == kLineEndArrow;
  if (begin_arrow || end_arrow) {
    ps_put_string(begin_arrow ? "true " : "false ");
    ps_put_string(end_arrow ? "true " : "false ");
    put_arc_operands(x, y, rx, ry, a0, a1);
    ps_put_string("arrowarc\n");
  } else {
    put_arc_operands(x, y, rx, ry, a0, a1);
    ps_put_string("false ellpie gs stroke gr\n");
  }
  if (state.line_width <= kThinnestRoundEnds) return;
  // The start's round end sits on an arc of no length at the start angle.
  if (state.line_end_style == kLineEndRound) put_arc_start_end(x, y, rx, ry, a0, a1);
  if (state.line_begin_style == kLineEndRound) put_arc_start_end(x, y, rx, ry, a0, a0);
}

void primitive_circular_arc() {
  const Point centre = state.pts_in[0];
  const std::int16_t r = state.pts_in[3].x;
  if (r <= 0) return;
  put_arc_outline(centre.x, centre.y, r, r, state.int_in[0], state.int_in[1]);
}

void primitive_circular_pie() {
  const Point centre = state.pts_in[0];
  const std::int16_t r = state.pts_in[3].x;
  if (r <= 0) return;
  ps_put_point(centre.x, centre.y);
  ps_put_int(r);
  ps_put_int(whole_degrees(state.int_in[0]));
  ps_put_int(whole_degrees(state.int_in[1]));
  // The second centre is the current point that arc draws from, so the
  // path takes in both radii.
  ps_put_point(centre.x, centre.y);
  ps_put_string("np mto arc\n");
  put_fill(0);
}

void primitive_elliptical_arc() {
  const Point centre = state.pts_in[0];
  const Point radii = state.pts_in[1];
  if (radii.x <= 0 || radii.y <= 0) return;
  put_arc_outline(centre.x, centre.y, radii.x, radii.y, state.int_in[0], state.int_in[1]);
}

void primitive_elliptical_pie() {
  const Point centre = state.pts_in[0];
  const Point radii = state.pts_in[1];
  if (radii.x <= 0 || radii.y <= 0) return;
  put_arc_operands(centre.x, centre.y, radii.x, radii.y, state.int_in[0], state.int_in[1]);
  ps_put_string("true ellpie\n");
  put_fill(0);
}

}  // namespace psdrv
