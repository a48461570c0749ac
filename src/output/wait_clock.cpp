/*
 * Device waits are timed from one wrapped seconds value, so a span of 60 seconds or more reads
 * short.
 */
#include "output/wait_clock.h"

#include "platform/platform.h"

namespace psdrv {

std::uint8_t clock_seconds() { return static_cast<std::uint8_t>(platform().clock->seconds() % 60); }

int seconds_since(std::uint8_t start) {
  int elapsed = clock_seconds() - start;
  if (elapsed < 0) elapsed += 60;
  return elapsed;
}

void pause_between_tries() { platform().clock->idle(); }

}  // namespace psdrv
