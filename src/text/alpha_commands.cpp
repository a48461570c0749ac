// The two-word commands of alpha text: code 18 and a character that
// switches bold, italic, underline, light, superscript, subscript, double
// width or the pitch. Superscript and subscript move the page's origin with
// a translate, which alpha_origin.h sends again after every restore.
#include <iterator>

#include "core/driver_state.h"
#include "text/alpha_origin.h"
#include "text/alpha_text.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

constexpr std::int16_t kRaisedSize = 800;
constexpr std::int16_t kNormalSize = 1200;

// Horizontal sizes in hundredths of a point by pitch + double width.
constexpr std::int16_t kPitchSizes[] = {1200, 2400, 1000, 2000, 700, 1300, 1200, 2400};
static_assert(std::size(kPitchSizes) == 8);

void switch_effect(std::int16_t bit, bool on) {
  state.alpha_effects = static_cast<std::int16_t>(on ? (state.alpha_effects | bit) : (state.alpha_effects & ~bit));
}

void take_pitch_size() { state.alpha_size_x = kPitchSizes[(state.alpha_pitch + state.alpha_double) & 7]; }

void set_pitch(std::int16_t pitch, std::int16_t face) {
  state.alpha_pitch = pitch;
  state.alpha_font = face;
  take_pitch_size();
}

void set_double(std::int16_t on) {
  state.alpha_double = on;
  take_pitch_size();
}

// Superscript or subscript on or off: the origin moves by lift, and the
// height becomes size.
void switch_raise(std::int16_t& flag, std::int16_t on, const char* lift, std::int16_t size) {
  if (flag == on) return;
  ps_put_string(lift);
  flag = on;
  state.alpha_size_y = size;
}

}  // namespace

void use_alpha_attributes() {
  state.text_effects = state.alpha_effects;
  state.text_font = state.alpha_font;
  state.text_size_x = state.alpha_size_x;
  state.text_size_y = state.alpha_size_y;
  state.text_size_mode = 0;
  state.text_rotation = 0;
  state.text_halign = 0;
  state.text_valign = 0;
}

void apply_alpha_command(std::int16_t command) {
  switch (command) {
    case '0': switch_effect(kEffectBold, true); break;
    case '1': switch_effect(kEffectBold, false); break;
    case '2': switch_effect(kEffectItalic, true); break;
    case '3': switch_effect(kEffectItalic, false); break;
    case '4': switch_effect(kEffectUnderline, true); break;
    case '5': switch_effect(kEffectUnderline, false); break;
    case 'E': switch_effect(kEffectLight, true); break;
    case 'F': switch_effect(kEffectLight, false); break;
    case '6': switch_raise(state.alpha_super, 1, kSuperscriptOn, kRaisedSize); break;
    case '7': switch_raise(state.alpha_super, 0, kSuperscriptOff, kNormalSize); break;
    case '8': switch_raise(state.alpha_sub, 1, kSubscriptOn, kRaisedSize); break;
    case '9': switch_raise(state.alpha_sub, 0, kSubscriptOff, kNormalSize); break;
    case 'C': set_double(1); break;
    case 'D': set_double(0); break;
    case 'W': set_pitch(0, 1); break;
    case 'X': set_pitch(2, 1); break;
    case 'Y': set_pitch(4, 1); break;
    case 'Z': set_pitch(6, 2); break;
    default: return;  // not a command: consumed and ignored
  }
  use_alpha_attributes();
}

}  // namespace psdrv
