// The seconds of the local time of day.
#pragma once

#include "platform/dos_clock.h"

namespace psdrv {

class LinuxClock final : public DosClock {
 public:
  std::uint8_t seconds() override;
  // Sleeps 10 ms: a wait of 30 seconds tries some 3000 times, not millions.
  void idle() override;
};

}  // namespace psdrv
