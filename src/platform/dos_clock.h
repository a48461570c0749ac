// The time of day (INT 21h 2Ch). Device waits read only its seconds field.
#pragma once

#include <cstdint>

namespace psdrv {

class DosClock {
 public:
  virtual ~DosClock() = default;
  // The seconds of the current time, 0 to 59 (DH of function 2Ch).
  virtual std::uint8_t seconds() = 0;
  // Called between the tries of a device wait. DOS programs spin there; a
  // host with other work to do lets the processor go for a moment. The
  // waits are timed by seconds(), so this changes how often they try, not
  // how long they wait.
  virtual void idle() {}
};

}  // namespace psdrv
