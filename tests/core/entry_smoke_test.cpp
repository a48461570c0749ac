#include "support/driver_fixture.h"

namespace psdrv::test {
namespace {

using EntrySmoke = DriverTest;

TEST_F(EntrySmoke, NoopCallReturnsZeroCounts) {
  HostCall c = call(10);
  EXPECT_EQ(c.result, 0);
  EXPECT_EQ(c.control[4], 0);
  EXPECT_EQ(c.control[2], 0);
}

}  // namespace
}  // namespace psdrv::test
