// The attribute calls: each checks its value, stores it, replies with what
// was realized, and line type, line width and the user line style are
// written at once. init_attributes sets every attribute at open workstation.
#pragma once

namespace psdrv {

void set_text_height();          // opcode 12
void set_text_rotation();        // opcode 13
void set_line_type();            // opcode 15
void set_line_width();           // opcode 16
void set_line_colour();          // opcode 17
void set_marker_type();          // opcode 18
void set_marker_height();        // opcode 19
void set_marker_colour();        // opcode 20
void set_text_font();            // opcode 21
void set_text_colour();          // opcode 22
void set_fill_interior();        // opcode 23
void set_fill_style();           // opcode 24
void set_fill_colour();          // opcode 25
void set_write_mode();           // opcode 32
void set_text_alignment();       // opcode 39
void set_fill_perimeter();       // opcode 104
void set_text_effects();         // opcode 106
void set_text_point_size();      // opcode 107
void set_line_ends();            // opcode 108
void set_user_fill_pattern();    // opcode 112
void set_user_line_style();      // opcode 113
void set_fill_tint();            // opcode 133
void set_pattern_rotation();     // opcode 134
void set_text_size();            // escape 18501

// Escape 27 changes the orientation to `landscape` (0 portrait, any other
// value landscape): pattern_angle takes the quarter turn that opcode 134
// applies on a landscape page, or loses it again. Call before landscape is
// stored.
void turn_patterns_for_orientation(std::int16_t landscape);

// The defaults of open workstation, from int_in[1] to int_in[9] of the open
// call; also resets the page state. Writes nothing.
void init_attributes();

}  // namespace psdrv
