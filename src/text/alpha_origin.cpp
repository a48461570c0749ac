/*
 * Rebuilds the page origin from the kept state; translates add up, so replaying them without a
 * restore would shift the page twice.
 */
#include "text/alpha_origin.h"

#include "core/driver_state.h"
#include "writer/token_writer.h"

namespace psdrv {

void begin_alpha_page() {
  state.alpha_top = 1;
  state.alpha_window_shift = 0;
}

void put_alpha_origin() {
  if (state.alpha_super == 1) ps_put_string(kSuperscriptOn);
  if (state.alpha_sub == 1) ps_put_string(kSubscriptOn);
  if (state.alpha_window_shift == 0) return;
  ps_put_int(0);
  // A shift of 150, three lines, goes out as 0 -150 translate.
  ps_put_int(static_cast<std::int16_t>(-state.alpha_window_shift));
  ps_put_string("translate\n");
}

}  // namespace psdrv
