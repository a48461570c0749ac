// Line-printer text (escape 25): its own attributes and its commands.
#pragma once

#include <cstdint>

namespace psdrv {

// Puts the alpha attributes in place of the graphic text attributes in use:
// face, effects and sizes, point sizes, no rotation, alignment 0 and 0.
void use_alpha_attributes();

// Acts on the character that follows a code 18. Every change reaches both
// the alpha attribute and the attribute in use.
void apply_alpha_command(std::int16_t command);

}  // namespace psdrv
