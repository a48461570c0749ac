// What the attribute calls and their defaults share: limits, the one-word
// reply, the colour index check and the tints of the first fill styles.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/driver_state.h"
#include "writer/int_math.h"

namespace psdrv {

inline constexpr auto kLastColourIndex = static_cast<std::int16_t>(kColourIndices - 1);
inline constexpr std::int16_t kDefaultColourIndex = 1;
inline constexpr std::int16_t kMarkerTypes = 8;
inline constexpr std::int16_t kDefaultMarkerType = 3;
inline constexpr std::int16_t kFillStyles = 24;
// Fill styles 1 to 8 of the pattern interior are tints, 8 the full colour.
inline constexpr std::int16_t kTintStyles = 8;
inline constexpr std::int16_t kFullTint = 1000;

// int_out[0] = value, one word returned.
inline void reply_word(std::int16_t value) {
  state.int_out[0] = value;
  state.control[kCtlIntOutCount] = 1;
}

// A colour index 0..15; anything else selects index 1.
inline std::int16_t checked_colour_index(std::int16_t value) {
  return pick_in_range(value, 0, kLastColourIndex, kDefaultColourIndex);
}

// True when one of the first `records` font records (at most font_count)
// has this face.
inline bool face_among_first(std::int16_t face, std::size_t records) {
  const auto count = std::min<std::size_t>(static_cast<std::uint16_t>(state.font_count), records);
  for (std::size_t i = 0; i < count; ++i) {
    if (state.fonts[i].face == face) return true;
  }
  return false;
}

// The tint of a fill style 1..8: 875 for style 1 down to 0 for style 8.
inline std::int16_t tint_of_style(std::int16_t style) {
  return mul_div_round(static_cast<std::int16_t>(kTintStyles - style), kFullTint, kTintStyles);
}

}  // namespace psdrv
