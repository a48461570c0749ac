// Every change of clipping first resets the printer's graphics state with
// greset, so a new rectangle replaces the old one instead of being
// intersected with it; greset also loses the current colour and the text
// state, which the driver then forgets, and the origin that alpha text
// moved, which the driver moves again.
#include "graphics/clipping.h"

#include "core/driver_state.h"
#include "document/page_framing.h"
#include "graphics/drawing_handlers.h"
#include "graphics/point_lists.h"
#include "text/alpha_origin.h"
#include "writer/token_writer.h"

namespace psdrv {

void put_clip() {
  if (state.clip_on != 1) return;
  put_rectangle_corners(state.clip_x0, state.clip_y0, state.clip_x1, state.clip_y1);
  ps_put_string("np mto lto lto lto clip np\n");
}

void set_clipping() {
  state.clip_on = state.int_in[0] != 0 ? 1 : 0;
  ps_put_string("greset ");
  // Only turning clipping on takes the corners: an "off" call often carries
  // no points, and the point buffer then still holds an earlier drawing's,
  // which must not become the rectangle that included files are fitted to.
  if (state.clip_on == 1) {
    state.clip_x0 = state.pts_in[0].x;
    state.clip_y0 = state.pts_in[0].y;
    state.clip_x1 = state.pts_in[1].x;
    state.clip_y1 = state.pts_in[1].y;
    state.clip_rect_given = 1;
  }
  put_clip();
  // greset also took back the moves of alpha text.
  put_alpha_origin();
  forget_cached_state();
}

}  // namespace psdrv
