// A scratch directory under /tmp for tests of the host backends, removed
// with everything in it when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace psdrv::test {

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/psdrv-test-XXXXXX";
    if (mkdtemp(pattern) != nullptr) path_ = pattern;
    EXPECT_FALSE(path_.empty()) << "mkdtemp failed";
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) {
      // Read-only files and directories must not keep the tree alive.
      std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
      std::filesystem::remove_all(path_, ignored);
    }
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string at(const std::string& relative) const { return path_ + "/" + relative; }

  void write(const std::string& relative, const std::string& contents) const {
    std::ofstream out(at(relative), std::ios::binary | std::ios::trunc);
    out << contents;
    EXPECT_TRUE(out.good()) << relative;
  }
  std::string read(const std::string& relative) const {
    std::ifstream in(at(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void make_dir(const std::string& relative) const {
    std::error_code error;
    std::filesystem::create_directories(at(relative), error);
    EXPECT_FALSE(error) << relative;
  }
  bool exists(const std::string& relative) const {
    std::error_code ignored;
    return std::filesystem::exists(at(relative), ignored);
  }

 private:
  std::string path_;
};

}  // namespace psdrv::test
