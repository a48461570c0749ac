#include "platform/linux/linux_clock.h"

#include <gtest/gtest.h>

namespace psdrv {
namespace {

// The test setting PSDRV_TEST_CLOCK_RATE speeds the clock up only when it is
// a plain whole number from 2 to 100; anything else leaves the time of day.
// (What a sped clock does to the printer's waits is shown end to end by the
// output fault tests of psdrv, whose time bounds are shorter than the waits.)
TEST(LinuxClockTest, OnlyAWholeRateFromTwoToAHundredSpeedsTheClock) {
  struct Case {
    const char* setting;
    int rate;
  };
  const Case cases[] = {
      {nullptr, 1}, {"", 1},     {"30", 30},  {"2", 2},    {"100", 100}, {"1", 1},
      {"0", 1},     {"101", 1},  {"-30", 1},  {" 30", 1},  {"+30", 1},   {"30s", 1},
      {"3.5", 1},   {"99999999999999999999", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LinuxClock::rate_of(c.setting), c.rate) << (c.setting ? c.setting : "(none)");
  }
}

}  // namespace
}  // namespace psdrv
