#include "platform/linux/linux_clock.h"

#include <cstdlib>
#include <ctime>

namespace psdrv {
namespace {

constexpr const char* kRateVariable = "PSDRV_TEST_CLOCK_RATE";
// Above this a 10 ms pause between two tries would pass more than a second
// of the clock, and the waits would skip the seconds they count.
constexpr int kLargestRate = 100;

std::uint8_t second_of_day() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_sec may read 60 in a leap second; DOS never does.
  return static_cast<std::uint8_t>(local.tm_sec % 60);
}

}  // namespace

int LinuxClock::rate_of(const char* setting) {
  if (setting == nullptr || *setting < '0' || *setting > '9') return 1;
  char* end = nullptr;
  const long rate = std::strtol(setting, &end, 10);
  if (*end != '\0' || rate < 2 || rate > kLargestRate) return 1;
  return static_cast<int>(rate);
}

LinuxClock::LinuxClock()
    : rate_(rate_of(std::getenv(kRateVariable))),
      start_second_(second_of_day()),
      start_(std::chrono::steady_clock::now()) {}

std::uint8_t LinuxClock::seconds() {
  if (rate_ == 1) return second_of_day();
  // The sped seconds count on from the time of day at the start.
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
  const auto sped = static_cast<long long>(elapsed.count() * rate_);
  return static_cast<std::uint8_t>((start_second_ + sped) % 60);
}

void LinuxClock::idle() {
  constexpr long kIdleNanoseconds = 10L * 1000 * 1000;
  const timespec pause{0, kIdleNanoseconds};
  nanosleep(&pause, nullptr);
}

}  // namespace psdrv
