// The time of day (INT 21h 2Ch). Device waits read only its seconds field.
#pragma once

#include <cstdint>

namespace psdrv {

class DosClock {
 public:
  virtual ~DosClock() = default;
  // The seconds of the current time, 0 to 59 (DH of function 2Ch).
  virtual std::uint8_t seconds() = 0;
};

}  // namespace psdrv
