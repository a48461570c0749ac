// The fixture of end-to-end runs of the psdrv program: every run happens in a
// fresh directory and in a session of its own, so the program has no
// terminal and answers alerts by default, and every run has a time bound.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace psdrv::host {

struct RunResult {
  int status = -1;  // the exit status, 128 + the signal, or -1 when it did not end in time
  std::string out;
  std::string err;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& text);
std::vector<std::string> split_lines(const std::string& text);
std::vector<std::string> split_words(const std::string& line);

class PsdrvBinary : public ::testing::Test {
 protected:
  // How long one run may take before it is killed.
  static constexpr int kRunSeconds = 120;

  PsdrvBinary();
  ~PsdrvBinary() override;

  // Runs psdrv with args in the test directory, input on standard input.
  RunResult run(const std::vector<std::string>& args, const std::string& input = "");

  std::filesystem::path dir_;
  std::filesystem::path io_;
};

}  // namespace psdrv::host
