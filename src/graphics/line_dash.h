// The dash arrays of the line types.
#pragma once

#include <cstdint>

namespace psdrv {

inline constexpr std::int16_t kLineTypes = 7;
inline constexpr std::int16_t kUserLineType = 7;

// The dash text of a line type 1..7 (type 7 is the user line style); any
// other value gives the solid "[]".
const char* line_dash_text(std::int16_t line_type);

// Writes the dash array of a line type and its offset, then "setdash"
// (without a blank or line end after it): "[44 20]0 setdash".
void put_line_dash(std::int16_t line_type);

}  // namespace psdrv
