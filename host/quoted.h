// Text in single quotes, as the host's messages cite what the user wrote.
#pragma once

#include <string>
#include <string_view>

namespace psdrv::host {

inline std::string quoted(std::string_view text) {
  // Built by appending: g++ 12 at -O2 warns falsely about "'" + std::string.
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  out += text;
  out += '\'';
  return out;
}

}  // namespace psdrv::host
