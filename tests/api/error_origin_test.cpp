// psdrv_last_error_origin: where the resident interpreter's last error
// arose, as the calls a host made and the lines of the file it included.
#include <gtest/gtest.h>
#include <psdrv/psdrv.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "api_fixture.h"

namespace psdrv::test {
namespace {

int answer_default(void*, const char*, int default_button) { return default_button; }

// The host of the test below, in its child process, in the test's
// directory (where the interpreter writes PSDRV.PDF, or CHANGED.PDF when
// the host changes the interpreter after the load): 0 when the origin is
// the include call and the file's line 5, a number from 10 for the first
// thing that was not as it should be.
int run_a_document_with_an_error(const std::string& dir, HostArrays& host, bool change) {
  alarm(60);
  if (chdir(dir.c_str()) != 0 || psdrv_load(PSDRV_SOURCE_DRIVER_DIR) != 0) return 10;
  if (change && psdrv_set_interpreter("ghostscript", nullptr, "CHANGED.PDF") != 0) return 30;
  psdrv_set_alert_handler(answer_default, nullptr);
  psdrv_error_origin origin{};
  if (psdrv_last_error_origin(&origin) != 0) return 11;
  if (psdrv_map_drive('E', dir.c_str()) != 0) return 12;
  // A document without an error first: nothing to tell.
  if (host.open("", 3) != 1) return 13;
  host.polyline();
  host.close();
  if (psdrv_last_error_origin(&origin) != 0 || psdrv_output_failed() != 0) return 14;
  // Then one whose included file names what nothing defines: calls 4 to
  // 8 since the load, the include the sixth, the third of its document.
  if (host.open("", 3) != 1) return 15;
  host.polyline();
  host.include("E:\\BAD.EPS");
  host.polyline();
  host.close();
  if (psdrv_output_failed() != 1) return 16;
  if (psdrv_last_error_origin(&origin) != 1) return 17;
  if (origin.first_call != 6 || origin.last_call != 6) return 18;
  if (origin.first_call_in_document != 3 || origin.last_call_in_document != 3) return 19;
  if (origin.document != 2 || origin.first_byte > origin.last_byte) return 20;
  if (std::strcmp(origin.included_file, "E:\\BAD.EPS") != 0) return 21;
  if (origin.included_first_line != 5 || origin.included_last_line != 5) return 22;
  if (origin.included_first_byte < 0 || origin.included_last_byte < origin.included_first_byte) {
    return 23;
  }
  if (psdrv_last_error_origin(nullptr) != -1) return 24;
  psdrv_unload();
  if (psdrv_last_error_origin(&origin) != -1) return 25;
  return 0;
}

TEST_F(ApiTest, TheOriginOfTheInterpretersErrorIsTheCallAndTheLineOfTheFile) {
#ifndef PSDRV_TESTS_HAVE_GHOSTSCRIPT
  GTEST_SKIP() << "the library was built without Ghostscript";
#endif
  dir_.write("BAD.EPS",
             "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n%%EndComments\n"
             "newpath 0 0 moveto 100 100 lineto stroke\npsdrvnosuchname\n%%EOF\n");
  // An interpreter the host chose after the load is followed as well.
  for (const bool change : {false, true}) {
    SCOPED_TRACE(change ? "the interpreter changed after the load" : "the load's interpreter");
    EXPECT_EXIT(std::_Exit(run_a_document_with_an_error(dir_.path(), host_, change)),
                ::testing::ExitedWithCode(0), "");
  }
  EXPECT_TRUE(dir_.exists("CHANGED.PDF"));
}

}  // namespace
}  // namespace psdrv::test
