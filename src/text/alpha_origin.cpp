/*
 * Turns the alpha state into the translates that rebuild a lost origin, and into their net
 * distance; the two must agree.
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
  ps_put_int(static_cast<std::int16_t>(-state.alpha_window_shift));
  ps_put_string("translate\n");
}

std::int32_t alpha_origin_drop() {
  constexpr std::int32_t kSuperscriptRise = 20;
  constexpr std::int32_t kSubscriptDrop = 10;
  // Down counts as positive here, opposite to the y of translate: a window shift of 100 with
  // superscript on gives 80.
  std::int32_t drop = state.alpha_window_shift;
  if (state.alpha_super == 1) drop -= kSuperscriptRise;
  if (state.alpha_sub == 1) drop += kSubscriptDrop;
  return drop;
}

}  // namespace psdrv
