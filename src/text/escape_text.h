// Character codes as the body of a PostScript string.
#pragma once

#include <cstddef>
#include <cstdint>

namespace psdrv {

// Appends the string body of one character code (its low byte) at out and
// returns the new end. ( ) and \ take a backslash; codes from 127 on and
// control codes are written as a backslash and three octal digits. The
// octal value of codes from 127 on is the code itself when reencoded is
// true, else the code plus 32 (the host's codes for a font with its own
// encoding), kept to three digits. Writes at most four bytes; code 0 writes
// nothing.
// Inline, as text goes through it a character at a time.
inline char* append_escaped_code(char* out, std::uint8_t code, bool reencoded);

// Appends a backslash and the three octal digits of value, the first kept
// below 4 (so a value above 255 is written as its low byte).
char* append_octal_escape(char* out, int value);

// The string body of count codes in out (out_size bytes, at least
// kTextScratchSize for a whole int_in), NUL-terminated. A code 0 ends the
// string. Fonts with their own encoding are told by the "/mpf" last sent,
// so it runs after text_setup.
void escape_text(int count, const std::int16_t* codes, char* out, std::size_t out_size);

inline char* append_escaped_code(char* out, std::uint8_t code, bool reencoded) {
  constexpr std::uint8_t kFirstPrintable = 32;
  constexpr std::uint8_t kFirstEightBit = 127;
  // The host numbers the characters of a font with its own encoding 32
  // below the font's codes.
  constexpr int kOwnEncodingOffset = 32;
  if (code == 0) return out;
  if (code == '(' || code == ')' || code == '\\') {
    *out++ = '\\';
    *out++ = static_cast<char>(code);
    return out;
  }
  if (code >= kFirstPrintable && code < kFirstEightBit) {
    *out++ = static_cast<char>(code);
    return out;
  }
  return append_octal_escape(out, (code >= kFirstEightBit && !reencoded) ? code + kOwnEncodingOffset : code);
}

}  // namespace psdrv
