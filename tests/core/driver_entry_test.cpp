#include "core/driver_entry.h"

#include <vector>

#include "core/call_copy.h"
#include "core/dispatch.h"
#include "support/driver_fixture.h"

namespace psdrv::test {
namespace {

using DriverEntry = DriverTest;

// Host arrays whose words are distinct, so a copy that takes the wrong words
// shows.
std::vector<std::int16_t> numbered(std::size_t words, int start) {
  std::vector<std::int16_t> v(words);
  for (std::size_t i = 0; i < words; ++i) v[i] = static_cast<std::int16_t>(start + static_cast<int>(i));
  return v;
}

TEST_F(DriverEntry, PointCountsAreCutTo2048) {
  HostCall c;
  c.control[0] = 10;
  c.control[1] = 4096;
  c.pts_in = numbered(2 * 4096, 1);
  call(c);
  EXPECT_EQ(state.control[1], 2048);
  EXPECT_EQ(c.control[1], 4096) << "the host's count is not copied back";
  EXPECT_EQ(state.pts_in[0].x, 1);
  EXPECT_EQ(state.pts_in[0].y, 2);
  EXPECT_EQ(state.pts_in[2047].x, 2 * 2047 + 1);
  EXPECT_EQ(state.pts_in[2047].y, 2 * 2047 + 2);
}

TEST_F(DriverEntry, CountsAreTakenAsUnsigned) {
  HostCall c;
  c.control[0] = 10;
  c.control[1] = -1;  // 65535 points
  c.control[3] = -1;  // 65535 words
  c.pts_in = numbered(2 * 65535, 0);
  c.int_in = numbered(65535, 0);
  call(c);
  EXPECT_EQ(state.control[1], 2048);
  EXPECT_EQ(state.control[3], 128);
}

TEST_F(DriverEntry, IntegerCountsAreCutTo128) {
  struct Case {
    std::int16_t count, seen;
  };
  for (const Case k : {Case{200, 128}, Case{128, 128}, Case{127, 127}, Case{1, 1}}) {
    SCOPED_TRACE(k.count);
    HostCall c;
    c.control[0] = 10;
    c.control[3] = k.count;
    c.int_in = numbered(static_cast<std::size_t>(k.count), 100);
    call(c);
    EXPECT_EQ(state.control[3], k.seen);
    EXPECT_EQ(state.int_in[k.seen - 1], 100 + k.seen - 1);
    EXPECT_EQ(c.control[3], k.count);
  }
}

TEST_F(DriverEntry, EmptyInputsKeepThePreviousCallsBuffers) {
  HostCall first;
  first.control[0] = 10;
  first.int_in = {7, 8, 9};
  first.pts_in = {1, 2, 3, 4};
  call(first);

  HostCall second;
  second.control[0] = 10;
  call(second);  // both counts 0
  EXPECT_EQ(state.int_in[2], 9);
  EXPECT_EQ(state.pts_in[1].x, 3);
  EXPECT_EQ(state.pts_in[1].y, 4);
}

// A host that hands over no array, whatever its count, gives no words: the
// handlers must not take the previous call's for this one's.
TEST_F(DriverEntry, ANullInputArrayCountsAsEmpty) {
  HostCall first;
  first.control[0] = 10;
  first.int_in = {7, 8, 9};
  first.pts_in = {1, 2, 3, 4};
  call(first);

  std::int16_t control[12] = {10, 2, 0, 3, 0, 0, 0};
  const ParamBlock block{control, nullptr, nullptr, nullptr, nullptr};
  copy_call_in(block);
  EXPECT_EQ(state.control[kCtlPtsInCount], 0);
  EXPECT_EQ(state.control[kCtlIntInCount], 0);
  EXPECT_EQ(control[kCtlPtsInCount], 2) << "the host's counts stay its own";
  EXPECT_EQ(control[kCtlIntInCount], 3);
}

TEST_F(DriverEntry, OutputCountsStartAtZeroAndComeBack) {
  HostCall c;
  c.control[0] = 10;
  c.control[2] = 5;  // the host's stale counts
  c.control[4] = 9;
  call(c);
  EXPECT_EQ(c.control[2], 0);
  EXPECT_EQ(c.control[4], 0);
  EXPECT_EQ(c.result, 0);
}

TEST_F(DriverEntry, CopyBackReturnsTheCountedWordsOnly) {
  std::int16_t control[12] = {102, 0, 0, 0, 0, 0, 33};
  std::vector<std::int16_t> int_out(45, -1);
  std::vector<std::int16_t> pts_out(12, -1);
  const ParamBlock block{control, nullptr, nullptr, int_out.data(), pts_out.data()};
  copy_call_in(block);
  state.control[4] = 3;
  state.control[2] = 2;
  for (std::int16_t i = 0; i < 45; ++i) state.int_out[i] = static_cast<std::int16_t>(10 + i);
  for (std::int16_t i = 0; i < 6; ++i) state.pts_out[i] = Point{static_cast<std::int16_t>(i), static_cast<std::int16_t>(-i)};
  state.control[6] = 99;
  copy_call_out(block);

  EXPECT_EQ(control[4], 3);
  EXPECT_EQ(control[2], 2);
  EXPECT_EQ(control[6], 33) << "the handle goes back after opcode 1 only";
  EXPECT_EQ((std::vector<std::int16_t>(int_out.begin(), int_out.begin() + 4)),
            (std::vector<std::int16_t>{10, 11, 12, -1}));
  EXPECT_EQ((std::vector<std::int16_t>(pts_out.begin(), pts_out.begin() + 5)),
            (std::vector<std::int16_t>{0, 0, 1, -1, -1}));
}

TEST_F(DriverEntry, HandleGoesBackAfterOpenWorkstation) {
  std::int16_t control[12] = {1, 0, 0, 0, 0, 0, 33};
  const ParamBlock block{control, nullptr, nullptr, nullptr, nullptr};
  copy_call_in(block);
  state.control[6] = 0;  // a failed open
  copy_call_out(block);
  EXPECT_EQ(control[6], 0);
}

TEST_F(DriverEntry, CopyBackNeverRunsPastTheOutputBuffers) {
  std::int16_t control[12] = {10};
  std::vector<std::int16_t> int_out(45, 0);
  std::vector<std::int16_t> pts_out(12, 0);
  const ParamBlock block{control, nullptr, nullptr, int_out.data(), pts_out.data()};
  copy_call_in(block);
  state.control[4] = 1000;
  state.control[2] = 1000;
  copy_call_out(block);  // ASan reports any overrun
  EXPECT_EQ(control[4], 1000);
}

TEST_F(DriverEntry, DirectoryBlockIsTakenOnlyWithAxZero) {
  const std::uint8_t first[] = {2, 0};
  const std::uint8_t second[] = {3, 0};
  HostCall c;
  c.control[0] = 10;
  ParamBlock block{c.control, nullptr, nullptr, c.int_out.data(), c.pts_out.data()};
  driver_entry(block, 0, first);
  EXPECT_EQ(state.driver_dir, first);
  driver_entry(block, 1, second);
  EXPECT_EQ(state.driver_dir, first);
  driver_entry(block, 0, second);
  EXPECT_EQ(state.driver_dir, second);
}

TEST_F(DriverEntry, HostHandleIsLeftAloneByOtherCalls) {
  for (std::int16_t opcode : {2, 5, 10, 102, 140}) {
    HostCall c;
    c.control[0] = opcode;
    c.control[6] = 4321;
    call(c);
    EXPECT_EQ(c.control[6], 4321) << opcode;
  }
}

// Dispatch.

TEST_F(DriverEntry, EveryOpcodeHasAHandler) {
  for (int opcode = -2; opcode <= 141; ++opcode) {
    EXPECT_NE(opcode_handler(static_cast<std::int16_t>(opcode)), nullptr) << opcode;
  }
}

TEST_F(DriverEntry, UnknownOpcodesReturnNothingButTriggerThePrologue) {
  for (std::int16_t opcode : {0, -1, 40, 99, 140, 10, 100, 135}) {
    SCOPED_TRACE(opcode);
    state.prolog_pending = 1;
    HostCall c = call(opcode);
    EXPECT_EQ(state.prolog_pending, 0);
    EXPECT_EQ(c.control[2], 0);
    EXPECT_EQ(c.control[4], 0);
    EXPECT_EQ(c.result, 0);
  }
}

TEST_F(DriverEntry, SettingCallsLeaveThePrologPending) {
  struct Case {
    std::int16_t opcode, sub;
    bool exempt;
  };
  const Case cases[] = {
      {119, 0, true},  {5, 26, true},   {5, 27, true},    {5, 28, true},  {5, 29, true},
      {5, 31, true},   {5, 12374, true}, {5, 20, false},  {5, 30, false}, {5, 32, false},
      {5, 19, false},  {5, 33, false},  {5, 18500, false}, {15, 0, false}, {11, 26, false},
      {118, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.opcode << "/" << k.sub);
    state.prolog_pending = 1;
    call(k.opcode, {}, k.sub);
    EXPECT_EQ(state.prolog_pending, k.exempt ? 1 : 0);
    EXPECT_EQ(is_prolog_exempt(k.opcode, k.sub), k.exempt);
  }
}

TEST_F(DriverEntry, ExemptCallThenLineTypeWritesThePrologOnce) {
  state.prolog_pending = 1;
  call(119);
  call(5, {1}, 27);
  EXPECT_EQ(state.prolog_pending, 1);
  call(15, {2});
  EXPECT_EQ(state.prolog_pending, 0);
}

}  // namespace
}  // namespace psdrv::test
