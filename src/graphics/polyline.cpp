// Polylines (opcodes 6 and 136). Arrow ends go to the preamble's arrowline
// with all points in order; two equal points are a dot; otherwise the path
// is stroked, with round ends through rl when both ends are round, and a
// single round end drawn on top with rend.
#include "core/driver_state.h"
#include "graphics/colour.h"
#include "graphics/drawing_handlers.h"
#include "graphics/point_lists.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

bool points_equal(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

void put_arrow_line(int count) {
  ps_put_string(state.line_begin_style == kLineEndArrow ? "true " : "false ");
  ps_put_string(state.line_end_style == kLineEndArrow ? "true[" : "false[");
  for (int i = 0; i < count; ++i) put_point_at(i);
  ps_put_string("]arrowline stroke\n");
}

void put_round_end(int index) {
  put_point_at(index);
  ps_put_string("rend\n");
}

void draw_polyline(std::int16_t subpath_mode) {
  state.subpath_mode = subpath_mode;
  const int count = point_count();
  put_colour(kColourLine);
  // Without points there is no path and no first or last point for a round
  // end: only the stroke is written, whatever the line ends.
  if (count == 0) {
    ps_put_string("stroke\n");
    return;
  }
  const bool begin_round = state.line_begin_style == kLineEndRound;
  const bool end_round = state.line_end_style == kLineEndRound;
  const bool both_round = begin_round && end_round;
  if (state.line_begin_style == kLineEndArrow || state.line_end_style == kLineEndArrow) {
    put_arrow_line(count);
  } else if (count == 2 && points_equal(state.pts_in[0], state.pts_in[1])) {
    put_point_at(0);
    ps_put_string("dot\n");
  } else {
    put_path_or_subpaths(count, 0);
    ps_put_string(both_round ? "rl\n" : "stroke\n");
  }
  if (both_round) return;
  if (begin_round) put_round_end(0);
  if (end_round) put_round_end(count - 1);
}

}  // namespace

void polyline() { draw_polyline(0); }

void polyline_subpaths() { draw_polyline(1); }

}  // namespace psdrv
