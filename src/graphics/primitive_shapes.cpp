// The closed shapes of opcode 11: bar, circle, ellipse, rounded rectangles,
// and the two curved shapes, which need at least two points.
#include <utility>

#include "core/driver_state.h"
#include "graphics/colour.h"
#include "graphics/curved_path.h"
#include "graphics/drawing_handlers.h"
#include "graphics/fills.h"
#include "graphics/primitives.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

constexpr int kBarCorners = 4;

bool corners_flat() {
  return state.pts_in[0].x == state.pts_in[1].x || state.pts_in[0].y == state.pts_in[1].y;
}

bool curve_has_points() { return state.control[kCtlPtsInCount] > 1; }

// Orders the corners pts_in[0] and pts_in[1] in place: x0 <= x1, y0 <= y1.
void normalise_corners() {
  Point& p0 = state.pts_in[0];
  Point& p1 = state.pts_in[1];
  if (p1.x < p0.x) std::swap(p0.x, p1.x);
  if (p0.y > p1.y) std::swap(p0.y, p1.y);
}

}  // namespace

void put_ellipse_path(std::int16_t x, std::int16_t y, std::int16_t rx, std::int16_t ry) {
  // The page matrix is kept in the preamble's yaxsavem: a matrix made for
  // each ellipse would stay in the printer's memory until the page ends.
  ps_put_string("yaxsavem currentmatrix ");
  ps_put_int(rx);
  ps_put_int(ry);
  ps_put_point(x, y);
  ps_put_string("translate scale ");
  ps_put_string("circle setmatrix\n");
}

void put_round_box() {
  // Lower left, then upper right, in the printer's coordinates.
  ps_put_point(state.pts_in[0].x, state.pts_in[1].y);
  ps_put_point(state.pts_in[1].x, state.pts_in[0].y);
  ps_put_string("rbox ");
}

void primitive_bar() {
  normalise_corners();
  const std::int16_t x0 = state.pts_in[0].x;
  const std::int16_t y0 = state.pts_in[0].y;
  const std::int16_t x1 = state.pts_in[1].x;
  const std::int16_t y1 = state.pts_in[1].y;
  state.pts_in[0] = Point{x0, y0};
  state.pts_in[1] = Point{x1, y0};
  state.pts_in[2] = Point{x1, y1};
  state.pts_in[3] = Point{x0, y1};
  // A bar is one plain path, whatever the last fill area used.
  const std::int16_t subpath_mode = state.subpath_mode;
  state.subpath_mode = 0;
  fill_shape(kBarCorners, 0);
  state.subpath_mode = subpath_mode;
}

void primitive_circle() {
  const Point centre = state.pts_in[0];
  const std::int16_t r = state.pts_in[2].x;
  if (r <= 0) return;
  put_ellipse_path(centre.x, centre.y, r, r);
  put_fill(0);
}

void primitive_ellipse() {
  const Point centre = state.pts_in[0];
  const Point radii = state.pts_in[1];
  if (radii.x <= 0 || radii.y <= 0) return;
  put_ellipse_path(centre.x, centre.y, radii.x, radii.y);
  put_fill(0);
}

void primitive_round_box() {
  normalise_corners();
  if (corners_flat()) return;
  put_colour(kColourLine);
  put_round_box();
  ps_put_string("stroke\n");
}

void primitive_filled_round_box() {
  normalise_corners();
  if (corners_flat()) return;
  put_round_box();
  put_fill(0);
}

void primitive_curved_outline() {
  if (curve_has_points()) curved_outline();
}

void primitive_curved_fill_area() {
  if (curve_has_points()) curved_fill_area();
}

}  // namespace psdrv
