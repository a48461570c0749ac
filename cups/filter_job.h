// One job of the CUPS filter psdrvtops: the call script of the job runs
// through psdrv's own command (in a child process without a terminal, so
// that every alert takes its default button), with every document going
// into a temporary file; only a run that ends well passes that file on, so
// that nothing reaches the printer half made. psdrv's messages become the
// job's log lines: ERROR: when the job fails, INFO: when it prints.
#pragma once

#include <string>

#include "job_options.h"

namespace psdrv::cups {

struct FilterJob {
  std::string title;        // the job's title, for psdrv's messages about the script
  std::string script;       // the job file; empty: standard input
  std::string driver_dir;   // the driver files of the filter's own install
  JobChoices choices;
  int copies = 1;           // CUPS's COPIES: --copies when above 1
};

// Runs the job: the documents go to standard output, the messages to
// standard error. Returns the filter's exit status, 0 or 1.
int run_filter_job(const FilterJob& job);

// The driver files of the install the running program belongs to, found
// from where the program really is (a link in CUPS's filter directory leads
// there); else the install's configured directory, else the source tree's.
std::string filter_driver_dir();

}  // namespace psdrv::cups
