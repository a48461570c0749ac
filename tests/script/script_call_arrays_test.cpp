// The arrays of a script's call as psdrv hands them to the driver.
#include "script_call_arrays.h"

#include <gtest/gtest.h>

#include <vector>

namespace psdrv::script {
namespace {

TEST(ScriptCallArrays, TheCountsMakeTheArraysAndTheWordsNotListedAreZero) {
  ScriptCall call;
  ASSERT_EQ(read_script_line("bar sub=2 int=7,8 nint=4 pts=1,2 npts=3", call),
            std::optional<std::string>("field sub=: cannot be given with 'bar', whose name sets the sub-function"));
  ASSERT_EQ(read_script_line("bar int=7,8 nint=4 pts=1,2 npts=3", call), std::nullopt);
  ScriptCallArrays arrays;
  // The 99s left here beforehand show that the zeros and the shorter length come from
  // fill_call_arrays.
  arrays.int_in.assign(10, 99);
  arrays.control.fill(99);
  fill_call_arrays(call, 5, arrays);
  EXPECT_EQ(arrays.int_in, (std::vector<std::int16_t>{7, 8, 0, 0}));
  EXPECT_EQ(arrays.pts_in, (std::vector<std::int16_t>{1, 2, 0, 0, 0, 0}));
  // With nint=4 word 3 is 4; npts=3 makes word 1 3 and gives six point words, two a point; bar
  // sets sub-function 1 in word 5, and the handle 5 follows it.
  const std::array<std::int16_t, kControlWords> control = {11, 3, 0, 4, 0, 1, 5, 0, 0, 0, 0, 0};
  EXPECT_EQ(arrays.control, control);

  ASSERT_EQ(read_script_line("update_workstation", call), std::nullopt);
  // The arrays still hold the bar call's words, so they must be emptied, not just left alone.
  fill_call_arrays(call, -1, arrays);
  EXPECT_TRUE(arrays.int_in.empty());
  EXPECT_TRUE(arrays.pts_in.empty());
  EXPECT_EQ(arrays.control[kCtlOpcode], 4);
  EXPECT_EQ(arrays.control[kCtlHandle], -1);
}

}  // namespace
}  // namespace psdrv::script
