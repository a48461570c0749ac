// An arbitrary POSTSCPT.CNF, read at open workstation as a user's would be:
// beside it a font directory with outline fonts and font information files,
// and a second one for psfonts( lines. The document that follows uses every
// font the driver then holds, a bit image and a direct colour, so that the
// file's fonts, margins and choices all reach the output. Whatever the file
// says, every font in the prolog's font array is one PostScript name, every
// downloaded font is framed, and the margins leave a page.
#include <cstddef>
#include <cstdint>
#include <string>

#include "font_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  psdrv::fuzz::FuzzPlatform platform;
  platform.files.add_file("C:\\POSTSCPT.CNF", std::string(reinterpret_cast<const char*>(data), size));
  psdrv::fuzz::add_font_files(platform.files);
  platform.install();

  psdrv::fuzz::print_and_check(platform);
  return 0;
}
