// The arrays of one workstation call, as the host hands them over.
#pragma once

#include <cstdint>

namespace psdrv {

// One device point: x to the right, y downward from the top of the page.
struct Point {
  std::int16_t x = 0;
  std::int16_t y = 0;
};

// The host's parameter block: its five arrays, in the order the host lists
// them. Points are stored as x, y word pairs.
struct ParamBlock {
  std::int16_t* control = nullptr;
  const std::int16_t* int_in = nullptr;
  const std::int16_t* pts_in = nullptr;
  std::int16_t* int_out = nullptr;
  std::int16_t* pts_out = nullptr;
};

// The driver-directory block: byte 0 the drive number (0 = A), then the
// directory on that drive, NUL-terminated, empty for the root, otherwise
// starting with a backslash and without a trailing one.
using DriverDirectoryBlock = std::uint8_t;

// Indices of the control array.
enum ControlIndex : unsigned {
  kCtlOpcode = 0,
  kCtlPtsInCount = 1,
  kCtlPtsOutCount = 2,
  kCtlIntInCount = 3,
  kCtlIntOutCount = 4,
  kCtlSubFunction = 5,
  kCtlHandle = 6,
};

// The calls that open and close a workstation: the open hands back the
// handle, and the close ends its document.
inline constexpr std::int16_t kOpcodeOpenWorkstation = 1;
inline constexpr std::int16_t kOpcodeCloseWorkstation = 2;

}  // namespace psdrv
