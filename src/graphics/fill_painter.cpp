// The fill painter works inside "gs ... gr\n": the tint, pattern, line width
// and dash it sets are gone after the call, so only the colour cache needs
// care.
#include "core/driver_state.h"
#include "graphics/colour.h"
#include "graphics/fill_pattern.h"
#include "graphics/fills.h"
#include "graphics/line_dash.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

constexpr std::int16_t kWriteModeNoHollow = 2;

}  // namespace

bool interior_left_out() {
  return state.write_mode == kWriteModeNoHollow && state.fill_interior == kInteriorHollow;
}

void put_fill(std::int16_t outline_flag) {
  put_colour(kColourFill);
  ps_put_string("gs ");
  const bool perimeter = state.perimeter_on == 1;
  if (!interior_left_out()) {
    put_fill_pattern();
    ps_put_string(perimeter ? "gs eofill gr " : "eofill ");
  }
  if (perimeter) {
    if (outline_flag == 1 && state.perimeter_line_attrs != 0) {
      put_colour(kColourLine);
      ps_put_int(state.line_width);
      ps_put_string("setlinewidth ");
      put_line_dash(state.line_type);
      ps_put_string(" ");
      // The closing "gr" gives the printer back the fill colour.
      state.last_colour = state.fill_colour_sel;
    } else {
      ps_put_string("deflin ");
    }
    ps_put_string("closepath stroke ");
  }
  ps_put_string("gr\n");
}

}  // namespace psdrv
