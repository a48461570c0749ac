// Arbitrary font information files (*.pfi) in the font directory, read at
// open workstation when the configuration asks for them. The input holds up
// to four files, separated by the byte FFh. The document that follows uses
// every font the driver then holds. Whatever the files say, every font in
// the prolog's font array is one PostScript name and every downloaded font
// is framed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "font_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  psdrv::fuzz::FuzzPlatform platform;
  platform.files.add_file("C:\\POSTSCPT.CNF", "pfi(1)\n");
  psdrv::fuzz::add_font_files(platform.files);
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  for (char name = 'A'; name <= 'D' && start <= input.size(); ++name) {
    const std::size_t end = std::min(input.find('\xFF', start), input.size());
    platform.files.add_file(std::string("C:\\PSFONTS\\") + name + ".PFI", input.substr(start, end - start));
    start = end + 1;
  }
  platform.install();

  psdrv::fuzz::print_and_check(platform);
  return 0;
}
