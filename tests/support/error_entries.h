// Entries of an error string file as the driver takes them, for tests that
// check an alert against the shipped PRTRERR.STR rather than a copy of it,
// and for the fuzz target's model of any such file. Header only, so that
// the fuzz targets use it without the test support library.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace psdrv::test {

// Entry number of the file's text: what stands between the (number+1)-th
// and the (number+2)-th tilde, without its bytes below 20h; the default
// button digit first, then the alert string. Empty when there is none.
inline std::optional<std::string> error_entry(const std::string& file, int number) {
  std::size_t at = 0;
  for (int tilde = 0; tilde <= number; ++tilde) {
    at = file.find('~', at);
    if (at == std::string::npos) return std::nullopt;
    ++at;
  }
  const std::size_t end = file.find('~', at);
  if (end == std::string::npos) return std::nullopt;
  std::string entry;
  for (std::size_t i = at; i < end; ++i) {
    if (static_cast<unsigned char>(file[i]) >= 0x20) entry += file[i];
  }
  if (entry.empty()) return std::nullopt;
  return entry;
}

}  // namespace psdrv::test
