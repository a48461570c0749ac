// The handlers of the text calls.
#pragma once

namespace psdrv {

void write_text();             // opcode 8: graphic text
void write_justified_text();   // opcode 11, primitive 10
void write_positioned_text();  // opcode 11, primitive 11
void write_alpha_text();       // escape 25
void alpha_skip_window();      // escape 21

}  // namespace psdrv
