// The operations of one port type, as the channel's tables hold them.
#pragma once

#include <cstdint>

namespace psdrv {

struct PortOps {
  void (*open)();
  void (*put)(std::uint8_t byte);
  void (*close)();
};

// Port type 0: a DOS file or device, through the 1024-byte buffer.
void output_file_open();
void output_file_put(std::uint8_t byte);
void output_file_flush();
void output_file_close();

// Port type 1: a serial port with XON/XOFF flow control.
void serial_open();
void serial_put(std::uint8_t byte);

// Port type 2: a parallel port.
void printer_open();
void printer_put(std::uint8_t byte);

// Port type 3: the resident interpreter.
void interp_open();
void interp_put(std::uint8_t byte);
// Hands the buffer to the interpreter, or the end-of-job mark when it is
// empty, and empties it; a failure switches the output off.
void interp_flush();
// Reads messages until the one that closes a group; returns the status of
// that last read.
std::uint8_t interp_drain();
void interp_close();

// Nothing to do at close.
void port_close_nothing();

// Gives out_buffer back to DOS, if it is held (file and interpreter ports).
void release_out_buffer();

}  // namespace psdrv
