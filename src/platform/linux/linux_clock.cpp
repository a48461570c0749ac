#include "platform/linux/linux_clock.h"

#include <ctime>

namespace psdrv {

std::uint8_t LinuxClock::seconds() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_sec may read 60 in a leap second; DOS never does.
  return static_cast<std::uint8_t>(local.tm_sec % 60);
}

void LinuxClock::idle() {
  constexpr long kIdleNanoseconds = 10L * 1000 * 1000;
  const timespec pause{0, kIdleNanoseconds};
  nanosleep(&pause, nullptr);
}

}  // namespace psdrv
