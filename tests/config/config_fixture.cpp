/*
 * Builds a temporary directory tree, maps it as drive C and connects the driver to it for the
 * length of one test. Tests put files below the root and then let the driver read them through its
 * own file services. The destructor disconnects the platform first and deletes the tree
 * afterwards.
 */
#include "config/config_fixture.h"

#include <cstdlib>
#include <fstream>

#include "config/font_table.h"

namespace psdrv::test {

ConfigTest::ConfigTest() {
  std::string pattern = (std::filesystem::temp_directory_path() / "psdrv-fonts-XXXXXX").string();
  // mkdtemp puts the final name into pattern itself, so root is taken from pattern only after this
  // call.
  char* made = mkdtemp(pattern.data());
  EXPECT_NE(made, nullptr);
  root = pattern;
  std::filesystem::create_directories(root / "DRIVER");
  dos_files.map_drive('C', root.c_str());
  // The platform receives addresses of fixture members, so it must be cleared before they are
  // destroyed.
  install_platform({&dos_files, &memory, &clock, &serial, &parallel, &alerts});
  set_driver_directory(2, "\\DRIVER");
  install_builtin_fonts();
}

ConfigTest::~ConfigTest() {
  install_platform({});
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}

void ConfigTest::write_file(const std::string& relative, const std::string& contents) {
  const std::filesystem::path path = root / relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << contents;
}

void ConfigTest::write_config(const std::string& contents) {
  write_file("DRIVER/POSTSCPT.CNF", contents);
}

std::string ConfigTest::host(const std::string& relative) const { return (root / relative).string(); }

void ConfigTest::escape_define_font(std::int16_t resident, std::int16_t face, std::int16_t style,
                                    std::int16_t encode, const std::string& name,
                                    const char* file) {
  HostCall c = define_font_call(resident, face, style, encode, name, file);
  call(c);
}

std::string ConfigTest::ps_name(std::size_t i) { return font_pool_string(state.fonts[i].ps_name); }

std::string ConfigTest::file_name(std::size_t i) {
  return font_pool_string(state.fonts[i].file_name);
}

}  // namespace psdrv::test
