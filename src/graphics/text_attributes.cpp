// The text attributes: size, rotation, font, colour, alignment and effects.
// They are only stored; graphic text writes what changed when it sets text.
#include <algorithm>
#include <cstdint>

#include "core/driver_state.h"
#include "graphics/attribute_common.h"
#include "graphics/attributes.h"
#include "writer/int_math.h"

namespace psdrv {
namespace {

// Sizes in points are kept in hundredths, at least one point, at most what
// a signed word holds.
constexpr int kHundredths = 100;
constexpr int kMinSizeHundredths = 100;
constexpr int kMaxSizeHundredths = 32767;
// 300 device units to 72 points: 50 units for 12 points.
constexpr int kUnitsPerTwelvePoints = 50;
constexpr int kTwelvePoints = 12;

constexpr std::int16_t kFaceNotLoaded = 1;
constexpr std::int16_t kLastHalign = 2;
constexpr std::int16_t kLastValign = 5;

// Width and height of the text, in both reply points.
void reply_size(std::int16_t width, std::int16_t height) {
  state.pts_out[0] = Point{width, height};
  state.pts_out[1] = Point{width, height};
  state.control[kCtlPtsOutCount] = 2;
  state.call_result = 1;
}

}  // namespace

void set_text_height() {
  const std::int16_t y = state.pts_in[0].y;
  const std::int16_t height = y <= 0 ? std::int16_t{1} : y;
  state.text_height = height;
  state.text_width = height;
  state.text_size_mode = kSizeFromHeight;
  reply_size(height, height);
}

void set_text_rotation() {
  // Tenths to whole degrees, rounded for positive angles; in full int so
  // that the largest angles do not wrap.
  state.text_rotation = static_cast<std::int16_t>((state.int_in[0] + 5) / 10);
  reply_word(state.text_rotation);
}

void set_text_font() {
  const std::int16_t face = state.int_in[0];
  state.text_font = face_among_first(face, kMaxFonts) ? face : kFaceNotLoaded;
  reply_word(state.text_font);
}

void set_text_colour() {
  state.text_colour_sel = checked_colour_index(state.int_in[0]);
  reply_word(state.text_colour_sel);
}

void set_text_alignment() {
  state.text_halign = pick_in_range(state.int_in[0], 0, kLastHalign, 0);
  state.text_valign = pick_in_range(state.int_in[1], 0, kLastValign, 0);
  state.int_out[0] = state.text_halign;
  state.int_out[1] = state.text_valign;
  state.control[kCtlIntOutCount] = 2;
}

void set_text_effects() {
  state.text_effects = static_cast<std::int16_t>(state.int_in[0] & kEffectBits);
  reply_word(state.text_effects);
}

void set_text_point_size() {
  // The size is worked out in full int: a request above 327 points is taken
  // as the largest size a word holds instead of wrapping to a small or
  // negative one, and a very negative one becomes the smallest size.
  int hundredths = state.int_in[0] * kHundredths;
  if (state.control[kCtlIntInCount] == 2) hundredths += state.int_in[1];
  hundredths = std::clamp(hundredths, kMinSizeHundredths, kMaxSizeHundredths);
  state.text_size_x = static_cast<std::int16_t>(hundredths);
  state.text_size_y = state.text_size_x;
  state.text_size_mode = kSizeFromPoints;

  // Whole points rounded, then device units rounded from the whole points.
  const int points = (hundredths + kHundredths / 2) / kHundredths;
  const auto height = static_cast<std::int16_t>((points * kUnitsPerTwelvePoints + kTwelvePoints / 2) /
                                                kTwelvePoints);
  state.text_height = height;
  state.text_width = height;
  reply_word(static_cast<std::int16_t>(points));
  reply_size(height, height);
}

void set_text_size() {
  const Point requested = state.pts_in[0];
  const std::int16_t height = requested.y > 0 ? requested.y : std::int16_t{1};
  const std::int16_t width = requested.x > 0 ? requested.x : height;
  state.text_height = height;
  state.text_width = width;
  state.text_size_mode = kSizeFromDevice;
  reply_size(width, height);
}

}  // namespace psdrv
