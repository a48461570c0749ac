// The marker and fill attributes, the writing mode and the pattern rotation.
// They are only stored: the drawing calls hand them to the printer when they
// draw.
#include <cstdint>

#include "core/driver_state.h"
#include "graphics/attribute_common.h"
#include "graphics/attributes.h"
#include "writer/int_math.h"

namespace psdrv {
namespace {

constexpr std::int16_t kMinMarkerHeight = 32;
constexpr std::int16_t kMaxMarkerHeight = 1500;

// Opcode 104 with int_in[0] = -1 and two words leaves the perimeter as it is.
constexpr std::int16_t kPerimeterUnchanged = -1;

constexpr std::size_t kUserPatternWords = kUserPatternBytes / 2;

// Pattern angles are quarter turns, in tenths of a degree.
constexpr int kQuarterTurn = 900;
constexpr int kFullTurn = 3600;

// An angle as pattern_angle holds it: 0 to 3599.
std::int16_t within_one_turn(int angle) {
  angle %= kFullTurn;
  if (angle < 0) angle += kFullTurn;
  return static_cast<std::int16_t>(angle);
}

}  // namespace

void set_marker_type() {
  state.marker_type = pick_in_range(state.int_in[0], 1, kMarkerTypes, kDefaultMarkerType);
  reply_word(state.marker_type);
}

void set_marker_height() {
  state.marker_height = pick_in_range(state.pts_in[0].y, kMinMarkerHeight, kMaxMarkerHeight, kMinMarkerHeight);
  state.pts_out[0] = Point{0, state.marker_height};
  state.control[kCtlPtsOutCount] = 1;
  state.call_result = 1;
}

void set_marker_colour() {
  state.marker_colour_sel = checked_colour_index(state.int_in[0]);
  reply_word(state.marker_colour_sel);
}

void set_fill_interior() {
  state.fill_interior = pick_in_range(state.int_in[0], kInteriorHollow, kInteriorUser, kInteriorHollow);
  reply_word(state.fill_interior);
}

void set_fill_style() {
  state.fill_style = pick_in_range(state.int_in[0], 1, kFillStyles, 1);
  // Only the tint styles set the tint; the others keep whatever opcode 133
  // or an earlier style left.
  if (state.fill_style <= kTintStyles) {
    state.fill_tint = tint_of_style(state.fill_style);
  }
  reply_word(state.fill_style);
}

void set_fill_colour() {
  // The direct-colour escape changes the selector only; the index stays, so
  // that tints and patterns still know whether the fill colour is index 0.
  state.fill_colour_sel = checked_colour_index(state.int_in[0]);
  state.fill_colour_index = state.fill_colour_sel;
  reply_word(state.fill_colour_sel);
}

void set_write_mode() { state.write_mode = state.int_in[0]; }

void set_fill_perimeter() {
  const std::int16_t request = state.int_in[0];
  if (state.control[kCtlIntInCount] == 2) {
    if (request != kPerimeterUnchanged) state.perimeter_on = request != 0 ? 1 : 0;
    state.perimeter_line_attrs = state.int_in[1];
  } else {
    state.perimeter_on = request != 0 ? 1 : 0;
  }
  reply_word(state.perimeter_on);
}

void set_user_fill_pattern() {
  // Words the host did not send are taken as 0 rather than left over from
  // an earlier call, so a short pattern is padded with empty rows.
  const auto sent = static_cast<std::uint16_t>(state.control[kCtlIntInCount]);
  for (std::size_t word = 0; word < kUserPatternWords; ++word) {
    const auto bits = word < sent ? static_cast<std::uint16_t>(state.int_in[word]) : std::uint16_t{0};
    state.user_pattern[2 * word] = static_cast<std::uint8_t>(bits & 0xFFu);
    state.user_pattern[2 * word + 1] = static_cast<std::uint8_t>(bits >> 8);
  }
}

void set_fill_tint() {
  const std::int16_t level = pick_in_range(state.int_in[0], 0, kFullTint, 0);
  state.fill_tint = static_cast<std::int16_t>(kFullTint - level);
}

void set_pattern_rotation() {
  // The nearest quarter turn, worked out in full int so that angles near
  // the top of the 16-bit range do not wrap to negative ones.
  int angle = (state.int_in[0] + kQuarterTurn / 2) / kQuarterTurn * kQuarterTurn;
  // On a turned page the host's angles are a quarter turn ahead of the
  // printer's axes.
  if (state.landscape != 0) angle -= kQuarterTurn;
  state.pattern_angle = within_one_turn(angle);
}

void turn_patterns_for_orientation(std::int16_t landscape) {
  const bool was_landscape = state.landscape != 0;
  const bool now_landscape = landscape != 0;
  if (was_landscape == now_landscape) return;
  // The same quarter turn that opcode 134 gives a landscape page, so that
  // a pattern looks the same whether the host sets its rotation or not.
  const int turn = now_landscape ? -kQuarterTurn : kQuarterTurn;
  state.pattern_angle = within_one_turn(state.pattern_angle + turn);
}

}  // namespace psdrv
