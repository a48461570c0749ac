#include "writer/int_math.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace psdrv {

std::int16_t pick_in_range(std::int16_t value, std::int16_t lo, std::int16_t hi,
                           std::int16_t fallback) {
  return (value >= lo && value <= hi) ? value : fallback;
}

std::int16_t mul_div_round(std::int16_t a, std::int16_t b, std::int16_t c) {
  // The doubled quotient, rounded by halving: exact in 64 bits, so inside the
  // 16-bit range the result is that of the word arithmetic the callers were
  // written for, and outside it saturates instead of wrapping.
  if (c == 0) return 0;
  const std::int64_t t = (2 * static_cast<std::int64_t>(b) * a) / c;
  const std::int64_t rounded = t >= 0 ? (t + 1) / 2 : -((1 - t) / 2);
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(
      rounded, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

}  // namespace psdrv
