#include "graphics/colour.h"

#include "core/driver_state.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

constexpr std::int16_t kFullIntensity = 1000;

std::int16_t clamp_intensity(std::int16_t value) {
  if (value < 0) return 0;
  if (value > kFullIntensity) return kFullIntensity;
  return value;
}

std::int16_t selector_of(ColourKind kind) {
  switch (kind) {
    case kColourLine: return state.line_colour_sel;
    case kColourMarker: return state.marker_colour_sel;
    case kColourText: return state.text_colour_sel;
    case kColourFill: return state.fill_colour_sel;
  }
  return state.line_colour_sel;
}

void put_direct_colour(ColourKind kind) {
  // The escape stores components unchecked; they are clamped here, where
  // they are written, since the printer only knows 0 to 1.
  const DirectColour& colour = state.direct_colour[kind];
  if (state.colour_output != 0) {
    ps_put_fraction(clamp_intensity(colour.red));
    ps_put_fraction(clamp_intensity(colour.green));
    ps_put_fraction(clamp_intensity(colour.blue));
    ps_put_string("setrgbcolor\n");
  } else {
    ps_put_fraction(clamp_intensity(colour.grey));
    ps_put_string("setgray\n");
  }
  state.last_colour = kColourDirect;
}

}  // namespace

void set_colour_representation() {
  const std::int16_t index = state.int_in[0];
  if (index < 0 || index >= static_cast<std::int16_t>(kColourIndices)) return;
  ColourEntry& entry = state.colour_table[index];
  entry.red = clamp_intensity(state.int_in[1]);
  entry.green = clamp_intensity(state.int_in[2]);
  entry.blue = clamp_intensity(state.int_in[3]);
  entry.defined = 0;
}

void set_direct_colour() {
  ColourKind kind;
  std::int16_t* selector;
  switch (state.int_in[0]) {
    case 17: kind = kColourLine; selector = &state.line_colour_sel; break;
    case 20: kind = kColourMarker; selector = &state.marker_colour_sel; break;
    case 22: kind = kColourText; selector = &state.text_colour_sel; break;
    case 25: kind = kColourFill; selector = &state.fill_colour_sel; break;
    default: return;
  }
  *selector = kColourDirect;
  DirectColour& colour = state.direct_colour[kind];
  colour.red = state.int_in[1];
  colour.green = state.int_in[2];
  colour.blue = state.int_in[3];
  colour.grey = state.int_in[4];
}

void put_colour(ColourKind kind) {
  const std::int16_t selector = selector_of(kind);
  if (selector < 0 || selector >= static_cast<std::int16_t>(kColourIndices)) {
    put_direct_colour(kind);
    return;
  }
  if (selector == state.last_colour) return;
  ColourEntry& entry = state.colour_table[selector];
  if (entry.defined == 0) {
    entry.defined = 1;
    ps_put_string("colmap ");
    ps_put_int(selector);
    ps_put_string("[");
    ps_put_fraction(entry.red);
    ps_put_fraction(entry.green);
    ps_put_fraction(entry.blue);
    ps_put_string("] put\n");
  }
  state.last_colour = selector;
  ps_put_int(selector);
  ps_put_string("sci\n");
}

}  // namespace psdrv
