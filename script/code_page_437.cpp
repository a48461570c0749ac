/*
 * Maps the codes to Unicode and back, and reads and writes the UTF-8 that carries them. Two
 * constant tables hold the upper 128 codes: one in code order, indexed directly, and one sorted
 * from it at compile time, searched by character. ASCII bypasses both, since code and character
 * are equal there. For a string in a script, read_utf8 gives a character and code_page_437_code
 * then turns it into a code.
 */
#include "code_page_437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace psdrv::script {
namespace {

// The index is the code less 80h, so the order must not change. Every entry lies between 80h and
// FFFFh, which append_code_page_437 relies on.
constexpr std::array<char32_t, 128> kHighHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80h
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88h
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90h
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98h
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0h
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8h
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0h
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8h
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0h
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8h
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0h
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8h
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0h
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8h
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0h
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8h
};

// The characters in Unicode order with their codes, for the search from a
// character to its code.
constexpr auto kByCharacter = [] {
  std::array<std::pair<char32_t, std::uint8_t>, kHighHalf.size()> sorted{};
  for (std::size_t i = 0; i < kHighHalf.size(); ++i) {
    sorted[i] = {kHighHalf[i], static_cast<std::uint8_t>(0x80 + i)};
  }
  // Pairs compare by character first, the order that the binary search in code_page_437_code
  // needs.
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}();

// Comparing neighbours is enough because the table is sorted, so equal characters would be
// adjacent.
constexpr bool characters_unique() {
  for (std::size_t i = 1; i < kByCharacter.size(); ++i) {
    if (kByCharacter[i - 1].first == kByCharacter[i].first) return false;
  }
  return true;
}
static_assert(characters_unique(), "every character has one code, so that text reads back");

}  // namespace

char32_t code_page_437_character(std::uint8_t code) {
  return code < 0x80 ? char32_t{code} : kHighHalf[code - 0x80u];
}

// U+00E9 is found with code 82h; for U+20AC the search stops at the next larger entry, U+2219, so
// the result is -1.
int code_page_437_code(char32_t character) {
  if (character < 0x80) return static_cast<int>(character);
  const auto* found = std::lower_bound(
      kByCharacter.begin(), kByCharacter.end(), character,
      [](const std::pair<char32_t, std::uint8_t>& entry, char32_t c) { return entry.first < c; });
  if (found == kByCharacter.end() || found->first != character) return -1;
  return found->second;
}

Utf8Read read_utf8(std::string_view text, std::size_t& pos, char32_t& character) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // Read before any length check, so pos must be less than text.size().
  const unsigned lead = byte(pos);
  std::size_t length = 0;
  char32_t value = 0;
  char32_t least = 0;  // the smallest value of this length: shorter forms are overlong
  // C0h and C1h are left out because they could start only overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
    least = 0x10000;
  } else {
    return Utf8Read::kNotUtf8;
  }
  if (text.size() - pos < length) return Utf8Read::kNotUtf8;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned next = byte(pos + i);
    if ((next & 0xC0u) != 0x80u) return Utf8Read::kNotUtf8;
    value = value << 6 | (next & 0x3Fu);
  }
  // E2 82 AC gives 20ACh and passes; E0 80 80 gives 0, below 800h, and ED A0 80 gives the
  // surrogate D800h.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return Utf8Read::kNotUtf8;
  }
  // Set only after every check, so that on failure read_character_code can still quote the byte at
  // pos.
  pos += length;
  character = value;
  return Utf8Read::kCharacter;
}

void append_code_page_437(std::uint8_t code, std::string& text) {
  const char32_t c = code_page_437_character(code);
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Three bytes are enough for the rest of the table: B0h is U+2591, written E2 96 91.
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string unicode_name(char32_t character) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string digits;
  // Digits come lowest first, hence the insertion at the front; zeros pad to four, and larger
  // values take more.
  for (char32_t rest = character; rest != 0 || digits.size() < 4; rest >>= 4) {
    digits.insert(digits.begin(), kHex[rest & 0xF]);
  }
  return "U+" + digits;
}

}  // namespace psdrv::script
