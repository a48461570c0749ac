#include "support/printed_document_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace psdrv::test {

PrintedDocumentTest::PrintedDocumentTest() {
  std::string pattern = (std::filesystem::temp_directory_path() / "psdrv-print-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  EXPECT_NE(made, nullptr);
  root = pattern;
  dos_files.map_drive('C', root.c_str());
  dos_files.map_drive('D', PSDRV_SOURCE_DRIVER_DIR);
  install_platform({&dos_files, &memory, &clock, &serial, &parallel, &alerts});
  set_driver_directory(3, "");
}

PrintedDocumentTest::~PrintedDocumentTest() {
  install_platform({});
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}

std::string PrintedDocumentTest::document_path() const {
  char path[4096] = "";
  if (!dos_files.host_path(kDocumentFile, path, sizeof path)) return (root / "OUT.PS").string();
  return path;
}

std::vector<RasterPage> PrintedDocumentTest::print_document(std::size_t pages, int dpi) {
  call(2);
  RenderOptions options;
  options.dpi = dpi;
  const RenderResult r = render_postscript_file(document_path(), options);
  EXPECT_TRUE(r.ok) << r.log;
  EXPECT_EQ(r.pages.size(), pages) << r.log;
  return r.pages;
}

std::string PrintedDocumentTest::document() const {
  std::ifstream in(document_path(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace psdrv::test
