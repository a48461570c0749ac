// The binary header of encapsulated PostScript files for DOS, for tests and
// fuzz targets that place such files.
#pragma once

#include <cstdint>
#include <string>

namespace psdrv::test {

// A file of the header (C5 D0 D3 C6, the section's offset and length,
// padded to 32 bytes), the PostScript section, and what follows it, such as
// a preview that is no PostScript.
inline std::string with_binary_header(const std::string& section, const std::string& after = "") {
  std::string file = "\xC5\xD0\xD3\xC6";
  auto put32 = [&file](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put32(32);
  put32(static_cast<std::uint32_t>(section.size()));
  file += std::string(32 - file.size(), '\0');
  return file + section + after;
}

}  // namespace psdrv::test
