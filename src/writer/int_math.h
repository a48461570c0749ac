// Small integer helpers shared by the attribute and geometry code.
#pragma once

#include <cstdint>

namespace psdrv {

// value if lo <= value <= hi, otherwise fallback.
std::int16_t pick_in_range(std::int16_t value, std::int16_t lo, std::int16_t hi,
                           std::int16_t fallback);

// Whether a 32-bit value is also a 16-bit word.
constexpr bool fits_int16(std::int32_t value) { return value >= INT16_MIN && value <= INT16_MAX; }

// a x b / c rounded to the nearest integer, halves away from zero. Results
// beyond the 16-bit range saturate; c = 0 gives 0.
std::int16_t mul_div_round(std::int16_t a, std::int16_t b, std::int16_t c);

}  // namespace psdrv
