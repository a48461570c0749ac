// The seconds of the local time of day.
//
// A test setting: with PSDRV_TEST_CLOCK_RATE=N in the environment (a whole
// number from 2 to 100) the seconds run N times as fast as the time of day,
// so that a test of the program sees a printer's 30-second wait run its
// course in about a second. It changes nothing but how long the device waits
// last; any other value, or none, is the time of day itself.
#pragma once

#include <chrono>

#include "platform/dos_clock.h"

namespace psdrv {

class LinuxClock final : public DosClock {
 public:
  LinuxClock();
  std::uint8_t seconds() override;
  // Sleeps 10 ms: a wait of 30 seconds tries some 3000 times, not millions.
  void idle() override;

  // The rate that a setting of PSDRV_TEST_CLOCK_RATE gives: 1 (the time of
  // day) for none and for anything but a whole number from 2 to 100.
  static int rate_of(const char* setting);

 private:
  int rate_ = 1;
  std::uint8_t start_second_ = 0;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace psdrv
