// The image header that the host reads: the signature, the output port index
// that open workstation starts from, and the driver's two name fields.
#pragma once

#include <cstdint>

namespace psdrv {

struct DriverHeader {
  std::uint8_t jump[2];     // short jump over the header to the entry code
  char signature[4];        // "zyxg"
  std::uint8_t port_index;  // 0 to 6: the default output port
  char name[81];            // "POSTSCRIPT", NUL-padded
  char short_name[13];      // "POSTSCRIPT", NUL-padded
};
static_assert(sizeof(DriverHeader) == 101, "the entry code starts at offset 101");

inline constexpr std::uint8_t kDefaultPortIndex = 3;  // the first serial port

// The header of this image. Installation tools (and the command-line host)
// patch port_index before the first call.
extern DriverHeader driver_header;

}  // namespace psdrv
