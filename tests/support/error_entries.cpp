#include "support/error_entries.h"

namespace psdrv::test {

std::optional<std::string> error_entry(const std::string& file, int number) {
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
