// The two forms of outline font files, sent from an open file.
#pragma once

#include <cstdint>

namespace psdrv {

// Copies a .PFA file byte for byte, line ends included.
void send_pfa_file(std::uint16_t handle);

// True when every segment of the .PFB file is whole: the file ends with its
// end segment or right after a segment. Reads the file to its end.
bool pfb_file_is_whole(std::uint16_t handle);

// Sends a .PFB file read from its current position: text segments byte for
// byte, data segments as one line of lower-case hexadecimal digits. It ends
// at the end segment or where the file ends.
void send_pfb_file(std::uint16_t handle);

}  // namespace psdrv
