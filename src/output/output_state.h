// Fields of the output channel: the selected device, the file buffer and the
// device-wait clock.
#pragma once

#include <cstdint>

#include "core/limits.h"

namespace psdrv {

enum PortType : std::uint16_t {
  kPortFile = 0,
  kPortSerial = 1,
  kPortParallel = 2,
  kPortInterpreter = 3,
};

struct OutputState {
  std::uint16_t port_type = kPortFile;
  std::uint8_t port_number = 0;                  // BIOS index: 0 is COM1 or LPT1
  char output_name[kOutputNameSize]{};           // DOS file or device of type 0
  // Raised by every reported output failure and never cleared: while it is
  // non-zero every byte is dropped, for as long as the driver stays loaded.
  std::uint16_t output_suppressed = 0;
  std::uint8_t* out_buffer = nullptr;            // 64 paragraphs from DOS, types 0 and 3
  std::uint16_t out_count = 0;                   // bytes waiting in out_buffer
  std::uint16_t out_handle = 0;                  // DOS handle of the output file; 0 none
  std::uint8_t wait_idle = 1;                    // 1: the next failure starts the wait clock
  std::uint8_t wait_start_second = 0;            // DOS seconds when the wait began
  // Where the resident interpreter copies a message; the driver only reads
  // messages to clear them and never looks at their contents.
  std::uint8_t msg_buffer[kMsgBufferSize]{};
};

}  // namespace psdrv
