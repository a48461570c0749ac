// Where an included drawing goes: its bounding box (points) is mapped onto
// the target rectangle (device units), stretched or with its proportions
// kept, and the printer clips to the rectangle within the host's clip.
//
// Keeping the proportions shortens the side along which the box is
// relatively smaller and centres the drawing across it, but only when the
// other side fits within the clip rectangle: a rectangle wider than the clip
// keeps its upper edge, one taller than it its left edge.
#include <algorithm>
#include <cstdlib>

#include "core/driver_state.h"
#include "document/include_file.h"
#include "text/alpha_origin.h"
#include "writer/int_math.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

struct Corners {
  std::int32_t x0, y0, x1, y1;
};

std::int16_t narrow(std::int32_t value) { return static_cast<std::int16_t>(value); }

// The host's clip rectangle as opcode 129 last set it. Until it has set one
// in this document the whole page stands for it, so that a file placed
// without clipping is not clipped away to the point (0, 0).
Corners clip_corners() {
  if (state.clip_rect_given == 0) return {0, 0, state.page_max_x, state.page_max_y};
  return {state.clip_x0, state.clip_y0, state.clip_x1, state.clip_y1};
}

// Shortens one side of the rectangle to the box's proportions.
void keep_proportions(Corners& target, std::int32_t& width, std::int32_t& height, std::int32_t box_width,
                      std::int32_t box_height) {
  const Corners clip = clip_corners();
  const std::int32_t relatively_wider = box_width * height;
  const std::int32_t relatively_taller = box_height * width;
  if (relatively_wider > relatively_taller) {
    const std::int32_t fitted = mul_div_round(narrow(box_height), narrow(width), narrow(box_width));
    // Halves round toward minus infinity, as an arithmetic shift does.
    if (width <= std::abs(clip.x1 - clip.x0 + 1)) target.y0 += (height - fitted) >> 1;
    target.y1 = target.y0 + fitted - 1;
    height = fitted;
  } else if (relatively_wider < relatively_taller) {
    const std::int32_t fitted = mul_div_round(narrow(box_width), narrow(height), narrow(box_height));
    if (height <= std::abs(clip.y1 - clip.y0 + 1)) target.x0 += (width - fitted) >> 1;
    target.x1 = target.x0 + fitted - 1;
    width = fitted;
  }
}

}  // namespace

bool place_included_box(bool keep_box_proportions, IncludedPlacement& placement) {
  const std::int16_t* box = state.inc_box;
  const std::int32_t box_width = box[2] - box[0] + 1;
  const std::int32_t box_height = box[3] - box[1] + 1;
  // The printer would divide by a box without width or height. The box's
  // corner is written negated, so it must have a 16-bit negative.
  if (box_width <= 0 || box_height <= 0 || !fits_int16(box_width) || !fits_int16(box_height))
    return false;
  if (!fits_int16(-box[0]) || !fits_int16(-box[1])) return false;

  Corners target{state.pts_in[0].x, state.pts_in[0].y, state.pts_in[1].x, state.pts_in[1].y};
  std::int32_t width = target.x1 - target.x0 + 1;
  std::int32_t height = target.y1 - target.y0 + 1;
  if (!fits_int16(width) || !fits_int16(height)) return false;
  if (keep_box_proportions) keep_proportions(target, width, height, box_width, box_height);

  // A rectangle without width or height would show nothing, and its
  // singular scale would make some operators of the file fail.
  if (width == 0 || height == 0) return false;
  for (std::int32_t value : {target.x0, target.y0, target.x1, target.y1}) {
    if (!fits_int16(value)) return false;
  }
  placement = {narrow(target.x0), narrow(target.y0), narrow(target.x1), narrow(target.y1),
               narrow(width),     narrow(height),    narrow(box_width), narrow(box_height)};
  return true;
}

void put_included_placement(const IncludedPlacement& p) {
  // The rectangle, sorted, within the host's clip. The rectangle moves with
  // the origin that alpha text moved, the host's clip stays where it is on
  // the page, as it does for every other drawing: in the moved coordinates
  // it lies higher by the origin's drop.
  Corners clip = clip_corners();
  const std::int32_t drop = alpha_origin_drop();
  clip.y0 = std::clamp<std::int32_t>(clip.y0 - drop, INT16_MIN, INT16_MAX);
  clip.y1 = std::clamp<std::int32_t>(clip.y1 - drop, INT16_MIN, INT16_MAX);
  const std::int32_t xl = std::max(std::min(p.x0, p.x1), narrow(std::min(clip.x0, clip.x1)));
  const std::int32_t xr = std::min(std::max(p.x0, p.x1), narrow(std::max(clip.x0, clip.x1)));
  const std::int32_t yl = std::max(std::min(p.y0, p.y1), narrow(std::min(clip.y0, clip.y1)));
  const std::int32_t yr = std::min(std::max(p.y0, p.y1), narrow(std::max(clip.y0, clip.y1)));
  ps_put_point(narrow(xl), narrow(yl));
  ps_put_point(narrow(xl), narrow(yr));
  ps_put_point(narrow(xr), narrow(yr));
  ps_put_point(narrow(xr), narrow(yl));
  ps_put_string("np mto lto lto lto clip np\n");

  // The origin to the rectangle's lower left corner, one unit a point; then
  // the box onto the rectangle, its lower left corner at the origin.
  ps_put_point(p.x0, p.y1);
  ps_put_string("translate 300 72 div dup scale\n");
  ps_put_int(p.width);
  ps_put_string("300 div ");
  ps_put_int(p.box_width);
  ps_put_string("72 div div ");
  ps_put_int(p.height);
  ps_put_string("300 div ");
  ps_put_int(p.box_height);
  ps_put_string("72 div div scale\n");
  ps_put_int(narrow(-state.inc_box[0]));
  ps_put_int(narrow(-state.inc_box[1]));
  ps_put_string("translate\n");
}

}  // namespace psdrv
