// The output channel: the one hook through which every byte leaves the
// driver, and the opening and closing of the device of the current port type.
//
// Port types 0 (DOS file or device) and 3 (resident interpreter) buffer 1024
// bytes; 1 (serial) and 2 (parallel) send byte by byte and wait for the
// device. The first failure that the user does not retry raises
// output_suppressed, and from then on every byte is dropped for as long as
// the driver stays loaded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/driver_state.h"

namespace psdrv {

// Delivers one byte to the device of port_type, unchanged; drops it while
// output is suppressed or when no device is selected.
void out_byte(std::uint8_t byte);
// Delivers count bytes exactly as that many out_byte calls would, in one
// call of the port: the file and interpreter ports append whole runs to
// their buffer.
void out_bytes(const std::uint8_t* bytes, std::size_t count);

// The free room at the end of the output buffer, for text formatted
// straight into it: its size, with its start in at; 0 unless the port is an
// open DOS file or device (port type 0) and output flows. Bytes written
// there leave with out_commit(n), n at most the room, exactly as out_bytes
// of the same n bytes would; a caller that finds too little room uses
// out_bytes, which hands the full buffer to the device first. Inline, as
// the writer asks for room once a token.
inline std::size_t out_room(std::uint8_t*& at) {
  if (state.output_suppressed != 0 || state.port_type != kPortFile) return 0;
  if (state.out_buffer == nullptr || state.out_handle == 0) return 0;
  at = state.out_buffer + state.out_count;
  return kOutBufferSize - state.out_count;
}
inline void out_commit(std::size_t count) {
  state.out_count = static_cast<std::uint16_t>(state.out_count + count);
}

// Opens the device of port_type. Success is output_suppressed still 0.
void channel_open();
// Writes what is still buffered and closes the device.
void channel_close();
// Whether the channel holds a buffer or a file that a close must give back
// (port types 0 and 3 between their open and their close).
bool channel_holds_device();
// Closes the channel of a document the host never closed, when a new one
// opens or the driver is unloaded: what it wrote is delivered, no trailer is
// added. Does nothing while no document holds a file or the buffer.
void close_open_channel();

// Raises output_suppressed. It saturates rather than wrapping back to 0.
void raise_output_suppressed();

}  // namespace psdrv
