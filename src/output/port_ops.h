// The operations of one port type, as the channel's tables hold them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace psdrv {

// put takes a run of bytes as if they came one at a time: the buffered ports
// append whole runs, the others send byte by byte and stop at the first
// byte after a failure has switched the output off.
struct PortOps {
  void (*open)();
  void (*put)(const std::uint8_t* bytes, std::size_t count);
  void (*close)();
};

// Port type 0: a DOS file or device, through the 1024-byte buffer.
void output_file_open();
void output_file_put(const std::uint8_t* bytes, std::size_t count);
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
void interp_put(const std::uint8_t* bytes, std::size_t count);
// Hands the buffer to the interpreter, or the end-of-job mark when it is
// empty, and empties it; a failure switches the output off.
void interp_flush();
// Reads messages until the one that closes a group; returns the status of
// that last read.
std::uint8_t interp_drain();
void interp_close();

// Nothing to do at close.
void port_close_nothing();

// The open of a serial or parallel port that is not there: it fails at once
// with the alert that the output cannot be opened, and the output is
// switched off. No wait would bring such a port, so none is made.
void fail_missing_port();

// Gives out_buffer back to DOS, if it is held (file and interpreter ports).
void release_out_buffer();

// Appends bytes to out_buffer (file and interpreter ports). A full buffer is
// handed to flush only when a further byte arrives, so the device gets
// blocks of exactly 1024 bytes; when a flush switches the output off, the
// bytes still in hand are lost.
void append_to_out_buffer(const std::uint8_t* bytes, std::size_t count, void (*flush)());

}  // namespace psdrv
