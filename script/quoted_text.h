// Text that the host's messages show: what the user wrote, file names, the
// alert texts of the error string file. Every byte outside printable ASCII
// is shown as \xHH, the escape the call script itself knows, so that no
// message can send a control sequence to the terminal.
#pragma once

#include <string>
#include <string_view>

namespace psdrv::script {

inline std::string escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out += c;
      continue;
    }
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
  }
  return out;
}

// Text in single quotes, as the host's messages cite what the user wrote.
inline std::string quoted(std::string_view text) {
  // Built by appending: g++ 12 at -O2 warns falsely about "'" + std::string.
  std::string out = "'";
  out += escaped(text);
  out += '\'';
  return out;
}

}  // namespace psdrv::script
