// The BIOS parallel port services (INT 17h) that the printer output uses.
// Results are the printer status byte the BIOS returns in AH.
#pragma once

#include <cstdint>

namespace psdrv {

inline constexpr std::uint8_t kPrinterTimeout = 0x01;
inline constexpr std::uint8_t kPrinterIoError = 0x08;
inline constexpr std::uint8_t kPrinterSelected = 0x10;
inline constexpr std::uint8_t kPrinterOutOfPaper = 0x20;
inline constexpr std::uint8_t kPrinterAcknowledge = 0x40;
inline constexpr std::uint8_t kPrinterNotBusy = 0x80;
// The bits that make a status a failure: time-out, I/O error, out of paper.
inline constexpr std::uint8_t kPrinterFailureBits = 0x29;
// What a ready printer reports: not busy, selected.
inline constexpr std::uint8_t kPrinterReady = kPrinterNotBusy | kPrinterSelected;

class ParallelBios {
 public:
  virtual ~ParallelBios() = default;
  // AH = 0: print a byte. Returns the printer status.
  virtual std::uint8_t print(std::uint8_t port, std::uint8_t byte) = 0;
  // AH = 2: read the printer status.
  virtual std::uint8_t status(std::uint8_t port) = 0;
  // Whether the port is there at all, as the BIOS's table of port addresses
  // tells: a port that is not there is no printer that is slow to answer.
  virtual bool installed(std::uint8_t port) = 0;
};

}  // namespace psdrv
