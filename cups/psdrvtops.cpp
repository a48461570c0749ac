// psdrvtops: the CUPS filter that prints call scripts. CUPS runs it as
//
//   psdrvtops JOB USER TITLE COPIES OPTIONS [FILE]
//
// with the script in FILE or on standard input; the PostScript goes to
// standard output, the messages to standard error behind ERROR:, INFO: or
// DEBUG:, and the exit status is 0 or 1. The copies of COPIES are written
// into every document, for the printer to make.
#include <cstdio>
#include <optional>
#include <string>

#include "filter_job.h"
#include "job_options.h"
#include "options.h"
#include "quoted.h"

int main(int argc, char** argv) {
  using namespace psdrv::cups;
  if (argc < 6 || argc > 7) {
    std::fputs("Usage: psdrvtops job-id user title copies options [file]\n", stderr);
    return 1;
  }
  const std::optional<int> copies = read_copies(argv[4]);
  if (!copies) {
    const std::string why = "its copies, " + psdrv::host::quoted(argv[4]) +
                            ", are no number from 1 to " + std::to_string(psdrv::host::kMaxCopies);
    std::fprintf(stderr, "ERROR: psdrvtops: the job was not printed: %s\n", why.c_str());
    return 1;
  }
  FilterJob job;
  job.copies = *copies;
  job.title = argv[3];
  job.script = argc == 7 ? argv[6] : "";
  job.driver_dir = filter_driver_dir();
  job.choices = job_choices(parse_job_options(argv[5]));
  return run_filter_job(job);
}
