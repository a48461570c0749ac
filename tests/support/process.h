// Runs a program of the test machine (Ghostscript, a fixture maker) as a
// child process, with its output captured and a time bound.
#pragma once

#include <string>
#include <vector>

namespace psdrv::test {

struct ProcessResult {
  bool started = false;
  bool timed_out = false;
  int exit_status = -1;
  std::string output;  // standard output and standard error together
};

// Runs args[0] (looked up in PATH) with the other arguments; standard input
// is /dev/null, so nothing can wait for a keyboard. A child still running
// after timeout_seconds is killed.
ProcessResult run_process(const std::vector<std::string>& args, int timeout_seconds);

}  // namespace psdrv::test
