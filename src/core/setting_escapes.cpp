#include "core/setting_escapes.h"

#include "core/driver_state.h"
#include "document/page_framing.h"
#include "graphics/attributes.h"

namespace psdrv {
namespace {

constexpr std::int16_t kAlphaPageWords = 7;
constexpr std::int16_t kImageModeLast = 4;

}  // namespace

void form_advance() { end_page(); }

void inquire_alpha_page() {
  const auto height = static_cast<std::int16_t>(state.page_max_y + 1);
  const std::int16_t reply[kAlphaPageWords] = {
      1, height, kAlphaLineHeight, static_cast<std::int16_t>(height / kAlphaLineHeight), 1, 30, 80};
  for (int i = 0; i < kAlphaPageWords; ++i) state.int_out[i] = reply[i];
  state.control[kCtlIntOutCount] = kAlphaPageWords;
}

void set_orientation() {
  turn_patterns_for_orientation(state.int_in[0]);
  state.landscape = state.int_in[0];
}

void set_copies() { state.copies = state.int_in[0] > 0 ? state.int_in[0] : std::int16_t{1}; }

void set_init_option() { state.init_option = state.int_in[0]; }

void set_init_factor() {
  if (state.int_in[1] != 0) return;
  switch (state.int_in[0]) {
    case 50: state.init_factor_mode = 1; break;
    case 55: state.init_factor_mode = 2; break;
    default: state.init_factor_mode = 0; break;
  }
}

void set_bit_image_values() {
  const std::int16_t mode = state.int_in[0];
  state.image_mode = (mode >= 1 && mode <= kImageModeLast) ? mode : std::int16_t{0};
  state.image_limit_low = state.int_in[1];
  state.image_limit_high = state.int_in[2];
}

}  // namespace psdrv
