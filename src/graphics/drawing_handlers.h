// The handlers of the drawing opcodes.
#pragma once

namespace psdrv {

void polyline();             // opcode 6
void polyline_subpaths();    // opcode 136
void polymarker();           // opcode 7
void fill_area();            // opcode 9
void fill_area_subpaths();   // opcode 137
void filled_rectangle();     // opcode 114
void curved_outline();       // opcode 138
void curved_fill_area();     // opcode 139
void drawing_primitive();    // opcode 11, control[5] selects the shape
void set_clipping();         // opcode 129

}  // namespace psdrv
