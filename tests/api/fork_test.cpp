// A host that forks while a document is open: the child's exit, and any
// call it makes, leave the parent's document alone, through a file and
// through the interpreter.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "api_fixture.h"
#include "run_program.h"

namespace psdrv::test {
namespace {

using ::testing::HasSubstr;

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(ForkedHost, OnlyTheProcessThatLoadedTheDriverDeliversItsDocument) {
  TempDir dir;
  const ProgramRun run = run_program({PSDRV_FORK_HOST, PSDRV_SOURCE_DRIVER_DIR, "0"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.err, HasSubstr("psdrv: psdrv_call: the driver was loaded by the process this "
                                 "one was forked from"));
  const std::string document = dir.read("FORK.PS");
  EXPECT_EQ(count_of(document, kDocumentStart), 1u);
  EXPECT_EQ(count_of(document, "%%BoundingBox"), 1u);
  EXPECT_EQ(count_of(document, kDocumentEnd), 1u);
  // Every line of the parent once, and not the child's.
  EXPECT_EQ(count_of(document, " path\r\n"), 102u);
}

TEST(ForkedHost, TheInterpretersJobIsTheParentsAlone) {
#ifndef PSDRV_TESTS_HAVE_GHOSTSCRIPT
  GTEST_SKIP() << "the library was built without Ghostscript";
#endif
  TempDir dir;
  const ProgramRun run = run_program({PSDRV_FORK_HOST, PSDRV_SOURCE_DRIVER_DIR, "3"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string pdf = dir.read("PSDRV.PDF");
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_EQ(count_of(pdf, "%PDF-"), 1u) << "one PDF in the file";
  EXPECT_EQ(count_of(pdf, "%%EOF"), 1u);
}

}  // namespace
}  // namespace psdrv::test
