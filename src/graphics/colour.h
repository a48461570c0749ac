// Colour: the colour table (opcode 14), the direct colours (escape 18500)
// and the selection of a kind's colour in the printer before it draws.
#pragma once

#include "graphics/colour_state.h"

namespace psdrv {

// Opcode 14: a new representation for one index, sent on its next use.
void set_colour_representation();
// Escape 18500: a direct colour for the kind of the opcode in int_in[0].
void set_direct_colour();

// Makes the printer's current colour that of the kind. Indexed colours are
// defined in colmap once per page and selected only when they change; a
// direct colour is written every time.
void put_colour(ColourKind kind);

}  // namespace psdrv
