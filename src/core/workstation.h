// The workstation calls: open, close, clear, update, the extended inquiry
// and load fonts.
#pragma once

namespace psdrv {

void open_workstation();    // opcode 1
void close_workstation();   // opcode 2
void clear_workstation();   // opcode 3
void update_workstation();  // opcode 4
void inquire_extended();    // opcode 102
void load_fonts();          // opcode 119

}  // namespace psdrv
