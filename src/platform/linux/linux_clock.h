// The seconds of the local time of day.
#pragma once

#include "platform/dos_clock.h"

namespace psdrv {

class LinuxClock final : public DosClock {
 public:
  std::uint8_t seconds() override;
};

}  // namespace psdrv
