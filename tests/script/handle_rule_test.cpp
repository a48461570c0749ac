// The handle rule: the handle word a call passes when its line gives none,
// as psdrv passes it and the recorder leaves it out.
#include "handle_rule.h"

#include <gtest/gtest.h>

#include "call_script.h"

namespace psdrv::script {
namespace {

// Reads single script lines into calls and asks a HandleRule which handle word each one passes.
// The rule keeps state: returned takes an opcode and the handle that came back, and later answers
// of handle_for can depend on it, so the order of the statements within a test matters.
ScriptCall call_of(const char* line) {
  ScriptCall call;
  EXPECT_EQ(read_script_line(line, call), std::nullopt) << line;
  return call;
}

TEST(HandleRule, AnOpenPassesOneElseCtl6) {
  HandleRule rule;
  EXPECT_EQ(rule.handle_for(call_of("open_workstation file=A.PS")), 1);
  EXPECT_EQ(rule.handle_for(call_of("1")), 1);
  EXPECT_EQ(rule.handle_for(call_of("open_workstation file=A.PS ctl6=9")), 9);
  rule.returned(1, 0);
  EXPECT_EQ(rule.handle_for(call_of("open_workstation file=A.PS")), 1) << "after a failed open too";
  rule.returned(1, 9);
  EXPECT_EQ(rule.handle_for(call_of("open_workstation file=A.PS")), 1) << "whatever the last open returned";
}

TEST(HandleRule, ACallPassesCtl6ElseTheHandleTheLastOpenReturned) {
  HandleRule rule;
  EXPECT_EQ(rule.handle_for(call_of("polyline")), 0) << "before any open";
  EXPECT_EQ(rule.handle_for(call_of("polyline ctl6=7")), 7);
  rule.returned(1, 5);
  EXPECT_EQ(rule.handle_for(call_of("polyline")), 5);
  // The handle is compared as a signed word, so 0xFFFF comes out as -1; a ctl6 on the line wins
  // over the stored 5.
  EXPECT_EQ(rule.handle_for(call_of("update_workstation ctl6=0xFFFF")), -1);
  rule.returned(6, 9);
  EXPECT_EQ(rule.handle_for(call_of("polyline")), 5) << "only an open sets it";
  rule.returned(1, 0);
  EXPECT_EQ(rule.handle_for(call_of("polyline")), 0) << "after a failed open";
}

}  // namespace
}  // namespace psdrv::script
