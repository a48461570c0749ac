// Timing of device waits by the seconds of the DOS clock, modulo one minute.
#pragma once

#include <cstdint>

namespace psdrv {

// The seconds field of the time of day, 0 to 59.
std::uint8_t clock_seconds();

// Seconds since start, counted modulo 60: a wait that began at 58 and is
// measured at 2 has lasted 4 seconds.
int seconds_since(std::uint8_t start);

// Lets the processor go for a moment between two tries of a device wait.
void pause_between_tries();

}  // namespace psdrv
