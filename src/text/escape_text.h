// Character codes as the body of a PostScript string.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace psdrv {

// Appends the string body of one character code (its low byte) at out and
// returns the new end. ( ) and \ take a backslash; codes from 127 on and
// control codes are written as a backslash and three octal digits. The
// octal value of codes from 127 on is the code itself when reencoded is
// true, else the code plus 32 (the host's codes for a font with its own
// encoding), kept to three digits. Fills four bytes at out, of which the
// code's body is the first one to four (none for code 0).
// Inline, as text goes through it a character at a time.
inline char* append_escaped_code(char* out, std::uint8_t code, bool reencoded);

// Appends a backslash and the three octal digits of value, the first kept
// below 4 (so a value above 255 is written as its low byte).
char* append_octal_escape(char* out, int value);

// The string body of count codes in out (out_size bytes; 4 count + 1 always
// hold the whole body), NUL-terminated; returns
// the end of the body, where the NUL stands. A code 0 ends the string.
// Fonts with their own encoding are told by the "/mpf" last sent, so it runs
// after text_setup.
char* escape_text(int count, const std::int16_t* codes, char* out, std::size_t out_size);

// The string body of every code, made once: its length and its bytes,
// padded to four so that a body is copied in one piece.
struct CodeBodies {
  std::uint8_t length[256];
  char text[256][4];
  explicit constexpr CodeBodies(bool reencoded) : length(), text() {
    constexpr int kFirstPrintable = 32;
    constexpr int kFirstEightBit = 127;
    // The host numbers the characters of a font with its own encoding 32
    // below the font's codes.
    constexpr int kOwnEncodingOffset = 32;
    for (int code = 1; code < 256; ++code) {
      char* out = text[code];
      if (code == '(' || code == ')' || code == '\\') {
        out[0] = '\\';
        out[1] = static_cast<char>(code);
        length[code] = 2;
      } else if (code >= kFirstPrintable && code < kFirstEightBit) {
        out[0] = static_cast<char>(code);
        length[code] = 1;
      } else {
        const int value = (code >= kFirstEightBit && !reencoded) ? code + kOwnEncodingOffset : code;
        out[0] = '\\';
        out[1] = static_cast<char>('0' + (value / 64) % 4);
        out[2] = static_cast<char>('0' + (value / 8) % 8);
        out[3] = static_cast<char>('0' + value % 8);
        length[code] = 4;
      }
    }
  }
};

// The codes append_plain_run looks at in one step.
inline constexpr int kPlainGroup = 8;

// The common run of text in one step: the plain characters (32 to 126 but
// ( ) and \) among the next eight codes, up to the first that is not one,
// whose bodies are the codes themselves. Writes eight bytes at out (room
// for eight must be there), moves out behind the plain ones and returns how
// many they are, 0 to 8; the caller takes the code behind them on its own.
inline int append_plain_run(char*& out, const std::int16_t* codes) {
  using Words = std::int16_t __attribute__((vector_size(2 * kPlainGroup)));
  using Bytes = char __attribute__((vector_size(kPlainGroup)));
  Words words;
  std::memcpy(&words, codes, sizeof words);
  const Words plain = (words >= 32) & (words <= 126) & (words != '(') & (words != ')') & (words != '\\');
  const Bytes bytes = __builtin_convertvector(words, Bytes);
  std::memcpy(out, &bytes, sizeof bytes);
  std::uint64_t lanes[2];
  std::memcpy(lanes, &plain, sizeof lanes);
  if constexpr (std::endian::native == std::endian::big) {
    lanes[0] = __builtin_bswap64(lanes[0]);  // the first code's lane lowest
    lanes[1] = __builtin_bswap64(lanes[1]);
  }
  // Sixteen bits a code: the first code that is not plain.
  int run = kPlainGroup;
  if (lanes[0] != ~std::uint64_t{0}) {
    run = __builtin_ctzll(~lanes[0]) / 16;
  } else if (lanes[1] != ~std::uint64_t{0}) {
    run = kPlainGroup / 2 + __builtin_ctzll(~lanes[1]) / 16;
  }
  out += run;
  return run;
}

inline constexpr CodeBodies kReencodedBodies(true);
inline constexpr CodeBodies kOwnEncodingBodies(false);

inline char* append_escaped_code(char* out, std::uint8_t code, bool reencoded) {
  const CodeBodies& bodies = reencoded ? kReencodedBodies : kOwnEncodingBodies;
  std::memcpy(out, bodies.text[code], sizeof bodies.text[code]);
  return out + bodies.length[code];
}

}  // namespace psdrv
