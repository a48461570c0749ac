// The two forms of outline font files, sent from an open file.
#pragma once

#include <cstdint>

namespace psdrv {

// True when the .PFA file is a whole font program (every encrypted part
// followed by its zeros and cleartomark). Reads the file to its end;
// send_length is the number of bytes to send: the file without the DOS
// end-of-file bytes (1Ah) at its end.
bool pfa_file_is_whole(std::uint16_t handle, std::int32_t& send_length);

// Copies the first length bytes of a .PFA file from its current position,
// line ends included.
void send_pfa_file(std::uint16_t handle, std::int32_t length);

// True when every segment of the .PFB file is whole (the file ends with its
// end segment or right after a segment) and so is its font program: every
// data segment is followed by the zeros and cleartomark. Reads the file to
// its end.
bool pfb_file_is_whole(std::uint16_t handle);

// Sends a .PFB file read from its current position: text segments byte for
// byte, data segments as one line of lower-case hexadecimal digits. It ends
// at the end segment or where the file ends.
void send_pfb_file(std::uint16_t handle);

}  // namespace psdrv
