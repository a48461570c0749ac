// Rectangular clipping: opcode 129 keeps the flag and the corners and
// installs the rectangle in the printer.
#pragma once

namespace psdrv {

// The clip rectangle as the printer's clip path when clipping is on, else
// nothing. Called again wherever the printer's graphics state was rebuilt.
void put_clip();

}  // namespace psdrv
