// The resident PostScript interpreter, reached through software interrupt
// 7Fh with AX = 010Eh; BH selects one of three requests. Each request answers
// with the registers the driver reads: AH the status bits, DX the message
// code of a read, and the carry flag, which the driver tests at open.
#pragma once

#include <cstddef>
#include <cstdint>

namespace psdrv {

// Status bits in AH.
inline constexpr std::uint8_t kInterpReady = 0x80;            // poll until this is set
inline constexpr std::uint8_t kInterpProcessingError = 0x10;  // after a send: only with bit 1
inline constexpr std::uint8_t kInterpFatalError = 0x08;
inline constexpr std::uint8_t kInterpRetryableError = 0x04;   // the user may retry
inline constexpr std::uint8_t kInterpMessageWaiting = 0x02;
// After a send: the block was not taken, send it again. After a read: more
// is pending (another message with bit 1, otherwise the send may follow).
inline constexpr std::uint8_t kInterpAgain = 0x01;

// Message codes in DX: a group opens with one and ends with the other; every
// other code means nothing to the driver.
inline constexpr std::uint16_t kMessageGroupStart = 0x8103;
inline constexpr std::uint16_t kMessageGroupEnd = 0x8104;

// A read request copies at most this many bytes into the driver's buffer.
inline constexpr std::size_t kInterpreterMessageSize = 80;

struct InterpreterReply {
  std::uint8_t status = 0;  // AH
  std::uint16_t code = 0;   // DX
  bool carry = false;
};

class InterpreterService {
 public:
  virtual ~InterpreterService() = default;
  // DOS 35h on vector 7Fh: false when the vector is null, that is when no
  // interpreter was ever loaded.
  virtual bool vector_set() = 0;
  // BH = 2.
  virtual InterpreterReply status() = 0;
  // BH = 1, DS:SI = message (kInterpreterMessageSize bytes).
  virtual InterpreterReply read_message(std::uint8_t* message) = 0;
  // BH = 0, BL = 0, DS:SI = data, CX = count (0 to 1024), DX = end_of_job:
  // 1 with an empty block, which marks the end of the job, otherwise 0.
  virtual InterpreterReply send_block(const std::uint8_t* data, std::uint16_t count,
                                      std::uint16_t end_of_job) = 0;
};

}  // namespace psdrv
