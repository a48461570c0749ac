// Runs a program of the build for the library's tests: in a directory of
// the test's choosing, with extra environment variables, in a session of its
// own (so that it has no terminal to ask), within a time limit.
#pragma once

#include <string>
#include <vector>

namespace psdrv::test {

struct ProgramRun {
  int status = -1;  // the exit status; 128 + N for signal N; -1 when it could not run or was stopped
  std::string out;
  std::string err;
};

// argv[0] is the program's path; env entries are "NAME=VALUE", in place of
// the test's own variables of those names. Standard input is empty. A program still running
// after 60 seconds is killed.
ProgramRun run_program(const std::vector<std::string>& argv, const std::string& cwd,
                       const std::vector<std::string>& env = {});

}  // namespace psdrv::test
