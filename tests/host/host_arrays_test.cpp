// What psdrv hands the driver from one call to the next: the handle word of
// calls after an open that failed, and the words of an array made longer
// than the script lists, which are 0 whatever an earlier call held there.
#include <gtest/gtest.h>

#include <string>

#include "psdrv_fixture.h"

namespace psdrv::host {
namespace {

using HostArrays = PsdrvBinary;

TEST_F(HostArrays, AfterAFailedOpenTheCallsPassTheHandleZero) {
  const std::string script = open_file_call("A.PS") + kClose + open_file_call("NODIR\\B.PS") +
                             "update_workstation\n";
  const RunResult r = run({"--replies"}, script);
  const std::vector<std::string> lines = split_lines(r.out);
  ASSERT_EQ(lines.size(), 4u) << r.out << r.err;
  EXPECT_NE(lines[0].find(" handle=1 "), std::string::npos) << lines[0];
  EXPECT_NE(lines[2].find(" handle=0 "), std::string::npos) << lines[2];
  EXPECT_EQ(lines[3].rfind("reply 4 result=", 0), 0u) << lines[3];
  EXPECT_NE(lines[3].find(" handle=0 "), std::string::npos) << lines[3];
}

TEST_F(HostArrays, WordsBeyondTheListedOnesAreZero) {
  const std::string script = open_file_call("OUT.PS") + "alpha_text_output int=\"ABCDEF\"\n" +
                             "alpha_text_output int=\"x\" nint=6\n" + kClose;
  const RunResult r = run({}, script);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string document = read_file(dir_ / "OUT.PS");
  EXPECT_NE(document.find("(ABCDEF) atext\r\n(x) atext\r\n"), std::string::npos) << document;
}

}  // namespace
}  // namespace psdrv::host
