// The fixture of the configuration and font table tests: the real Linux file
// services over a temporary directory that stands for drive C, with the
// driver in C:\DRIVER and the built-in fonts installed, as open workstation
// leaves them before it reads the configuration.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/linux/linux_dos_files.h"
#include "support/driver_fixture.h"

namespace psdrv::test {

class ConfigTest : public DriverTest {
 protected:
  ConfigTest();
  ~ConfigTest() override;

  // Writes a file below the temporary directory (relative host path with
  // '/'), creating its directories.
  void write_file(const std::string& relative, const std::string& contents);
  // Writes C:\DRIVER\POSTSCPT.CNF.
  void write_config(const std::string& contents);
  // The host path of a file below the temporary directory.
  std::string host(const std::string& relative) const;

  // Sends escape 26 through the entry: the header words, the name and, when
  // file is not null, a slash and the file base name.
  void escape_define_font(std::int16_t resident, std::int16_t face, std::int16_t style,
                          std::int16_t encode, const std::string& name, const char* file = nullptr);

  // The strings of record i.
  static std::string ps_name(std::size_t i);
  static std::string file_name(std::size_t i);

  std::filesystem::path root;
  LinuxDosFiles dos_files;
};

}  // namespace psdrv::test
