// Fill areas (opcodes 9 and 137) and the filled rectangle (opcode 114).
#include <limits>

#include "core/driver_state.h"
#include "graphics/drawing_handlers.h"
#include "graphics/fills.h"
#include "graphics/point_lists.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

// A rectangle edge of no width is widened by one unit. At the largest
// coordinate the unit goes the other way instead of wrapping round to the
// far side of the coordinate range.
std::int16_t widened(std::int16_t edge) {
  if (edge == std::numeric_limits<std::int16_t>::max()) return static_cast<std::int16_t>(edge - 1);
  return static_cast<std::int16_t>(edge + 1);
}

void fill_area_in_mode(std::int16_t subpath_mode) {
  state.subpath_mode = subpath_mode;
  const int count = point_count();
  // A plain fill area without points has no path of its own: the fill would
  // paint the path that the last fill left behind. (The sub-path form
  // starts with "np" and paints nothing.)
  if (count == 0 && subpath_mode == 0) return;
  fill_shape(count, 1);
}

}  // namespace

void fill_shape(int count, std::int16_t outline_flag) {
  if (state.perimeter_on == 0 && interior_left_out()) return;
  put_path_or_subpaths(count, 0);
  put_fill(outline_flag);
}

void fill_area() { fill_area_in_mode(0); }

void fill_area_subpaths() { fill_area_in_mode(1); }

void filled_rectangle() {
  // The filled rectangle never has a perimeter.
  const std::int16_t perimeter_on = state.perimeter_on;
  state.perimeter_on = 0;
  const std::int16_t x0 = state.pts_in[0].x;
  const std::int16_t y0 = state.pts_in[0].y;
  std::int16_t x1 = state.pts_in[1].x;
  std::int16_t y1 = state.pts_in[1].y;
  if (x0 == x1) x1 = widened(x1);
  if (y0 == y1) y1 = widened(y1);
  if (!interior_left_out()) {
    put_rectangle_corners(x0, y0, x1, y1);
    ps_put_string("fa\n");
    put_fill(0);
  }
  state.perimeter_on = perimeter_on;
}

}  // namespace psdrv
