// The property that no call stream makes a document that stops a printer,
// through the psdrv program with the shipped preamble: random but
// well-formed runs (random_run.h) whose every document Ghostscript prints
// without a PostScript error, within a Level 1 printer's 500 operands, with
// an empty operand stack at every page end and nothing left open after it.
//
// The build's test list runs a fixed set of seeds. More run on demand:
//   PSDRV_RANDOM_RUNS=0-999 psdrv_host_tests --gtest_filter='Seeds/RandomDocuments.*'
// or scripts/random-documents.sh, which spreads them over several processes.
// A failing run is kept under random-document-failures/ of the current
// directory, with a script that repeats it; PSDRV_RANDOM_RUNS_KEEP=DIR keeps
// every run there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "psdrv_fixture.h"
#include "random_run.h"
#include "support/render.h"

namespace psdrv::host {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kSeedsInTheBuild = 40;

class RandomDocuments : public PsdrvBinary, public ::testing::WithParamInterface<std::uint32_t> {
 protected:
  // Copies the run to where it outlives the test, with a script that
  // repeats it.
  void keep_run(const fs::path& where, const RandomRun& random_run) {
    const fs::path kept = where / ("seed-" + std::to_string(GetParam()));
    std::error_code error;
    fs::remove_all(kept, error);
    fs::create_directories(kept, error);
    fs::copy(dir_, kept, fs::copy_options::recursive, error);
    // The run's options name its directory, which the test removes; the
    // copy is run from its own.
    std::ofstream(kept / "REPEAT") << "#!/bin/sh\n# repeats the run of seed " << GetParam() << "\n"
                                   << "cd \"$(dirname \"$0\")\" && " << PSDRV_BINARY
                                   << " --driver-dir drv --drive E=data calls.txt\n";
    fs::permissions(kept / "REPEAT", fs::perms::owner_exec, fs::perm_options::add, error);
    std::ofstream(kept / "calls.txt") << random_run.script;
  }
};

TEST_P(RandomDocuments, PrintWithoutErrorWithinLevel1Limits) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  const RandomRun random_run = make_random_run(GetParam(), dir_);
  RunOptions options;
  options.input = random_run.script;
  options.time_bound = 120;
  const RunResult r = run(random_run.options, options);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("alert"), std::string::npos) << r.err;
  for (const std::string& document : random_run.documents) {
    SCOPED_TRACE(document);
    ASSERT_TRUE(fs::exists(dir_ / document));
    test::RenderOptions render;
    render.dpi = 20;
    render.timeout_seconds = 120;
    const test::RenderResult printed = test::render_postscript_file((dir_ / document).string(), render);
    EXPECT_TRUE(printed.ok) << printed.log.substr(0, 4000);
  }
  if (HasFailure()) {
    const fs::path kept = fs::current_path() / "random-document-failures";
    keep_run(kept, random_run);
    ADD_FAILURE() << "seed " << GetParam() << " (" << random_run.summary << ") kept in " << kept.string();
  } else if (const char* keep = std::getenv("PSDRV_RANDOM_RUNS_KEEP"); keep != nullptr && *keep != '\0') {
    keep_run(keep, random_run);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomDocuments, ::testing::ValuesIn(random_run_seeds(kSeedsInTheBuild)));

}  // namespace
}  // namespace psdrv::host
