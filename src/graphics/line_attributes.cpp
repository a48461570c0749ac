// The line attributes: type, width, colour, end decorations and the user line
// style. Type, width and the user dash go to the printer at once, and only
// when they change what it was last told, which line_type and line_width
// remember across pages.
#include <cstdint>

#include "core/driver_state.h"
#include "graphics/attribute_common.h"
#include "graphics/attributes.h"
#include "graphics/line_dash.h"
#include "graphics/user_line_style.h"
#include "writer/int_math.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

constexpr std::int16_t kLastLineEnd = kLineEndRound;

void write_dash(std::int16_t line_type) {
  put_line_dash(line_type);
  ps_put_string("\n");
}

}  // namespace

void set_line_type() {
  const std::int16_t type = pick_in_range(state.int_in[0], 1, kLineTypes, 1);
  if (type != state.line_type) {
    state.line_type = type;
    write_dash(type);
  }
  reply_word(type);
}

void set_line_width() {
  const std::int16_t x = state.pts_in[0].x;
  const std::int16_t width = x < 1 ? std::int16_t{1} : x;
  if (width != state.line_width) {
    // The printer is only ever given odd widths: an even request is drawn
    // one unit thinner.
    state.line_width = (width % 2 == 0) ? static_cast<std::int16_t>(width - 1) : width;
    ps_put_int(state.line_width);
    ps_put_string("setlinewidth\n");
  }
  // The reply is the width accepted, not the odd width written.
  state.pts_out[0] = Point{width, 0};
  state.control[kCtlPtsOutCount] = 1;
}

void set_line_colour() {
  state.line_colour_sel = checked_colour_index(state.int_in[0]);
  reply_word(state.line_colour_sel);
}

void set_line_ends() {
  state.line_begin_style = pick_in_range(state.int_in[0], kLineEndSquare, kLastLineEnd, kLineEndSquare);
  state.line_end_style = pick_in_range(state.int_in[1], kLineEndSquare, kLastLineEnd, kLineEndSquare);
}

void set_user_line_style() {
  build_user_dash(static_cast<std::uint16_t>(state.int_in[0]));
  // The current line type is not compared here: a new user dash while type 7
  // is in force replaces the printer's dash at once.
  if (state.line_type == kUserLineType) write_dash(kUserLineType);
}

}  // namespace psdrv
