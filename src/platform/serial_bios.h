// The BIOS serial port services (INT 14h) that the serial output uses. Each
// result is the register value the BIOS returns: line status in the high
// byte, modem status or the received byte in the low byte.
#pragma once

#include <cstdint>

namespace psdrv {

// Line status (AH).
inline constexpr std::uint8_t kLineDataReady = 0x01;
inline constexpr std::uint8_t kLineTimeout = 0x80;
// Modem status (AL).
inline constexpr std::uint8_t kModemCts = 0x10;
inline constexpr std::uint8_t kModemDsr = 0x20;
// Initialisation byte: 9600 baud, no parity, 1 stop bit, 8 data bits.
inline constexpr std::uint8_t kSerial9600N81 = 0xE3;

class SerialBios {
 public:
  virtual ~SerialBios() = default;
  // AH = 0: initialise with a parameter byte. Returns AH line, AL modem status.
  virtual std::uint16_t init(std::uint8_t port, std::uint8_t params) = 0;
  // AH = 1: send a byte. Returns the line status; bit 7 set on time-out.
  virtual std::uint8_t send(std::uint8_t port, std::uint8_t byte) = 0;
  // AH = 2: receive a byte. Returns AH line status (bit 7: time-out), AL the byte.
  virtual std::uint16_t receive(std::uint8_t port) = 0;
  // AH = 3: status. Returns AH line status, AL modem status.
  virtual std::uint16_t status(std::uint8_t port) = 0;
  // Whether the port is there at all, as the BIOS's table of port addresses
  // tells: a port that is not there is no line that is slow to come up.
  virtual bool installed(std::uint8_t port) = 0;
};

}  // namespace psdrv
