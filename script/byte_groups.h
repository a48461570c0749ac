// Sixteen bytes of a line at once: most of a script's tokens and strings
// are runs of plain characters, which the splitter skips and the string
// reader turns into words a group at a time instead of a byte at a time,
// up to the first byte of interest (a quote, a backslash, a blank), which
// they then read as before. And eight bytes of a list of numbers at once
// (kDigitGroup below).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace psdrv::script {

inline constexpr std::size_t kByteGroup = 16;

// Bytes read as a number with the first byte lowest, whatever the machine's
// order, so that the lanes and digits below count from the low end.
template <typename Word>
inline Word first_byte_lowest(Word word) {
  if constexpr (std::endian::native == std::endian::big) {
    if constexpr (sizeof word == 8) return __builtin_bswap64(word);
    if constexpr (sizeof word == 4) return __builtin_bswap32(word);
  }
  return word;
}

using ByteGroup = unsigned char __attribute__((vector_size(kByteGroup)));
using WordGroup = std::int16_t __attribute__((vector_size(2 * kByteGroup)));

// The group that starts at at; kByteGroup bytes must be there.
inline ByteGroup load_group(const char* at) {
  ByteGroup group;
  std::memcpy(&group, at, sizeof group);
  return group;
}

// The lanes of a comparison's result that are set, a bit each, lane 0 the
// lowest: one instruction where the machine has it (SSE2, every x86-64),
// else the high bits of each half gathered by a multiplication.
template <typename Lanes>
inline std::uint32_t lane_bits(Lanes lanes) {
  static_assert(sizeof lanes == kByteGroup);
#if defined(__SSE2__)
  using Chars = char __attribute__((vector_size(kByteGroup)));
  Chars chars;
  std::memcpy(&chars, &lanes, sizeof chars);
  return static_cast<std::uint32_t>(__builtin_ia32_pmovmskb128(chars));
#else
  std::uint64_t halves[2];
  std::memcpy(halves, &lanes, sizeof halves);
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  const auto bits = [](std::uint64_t half) {
    return static_cast<std::uint32_t>(((first_byte_lowest(half) & kHighBits) * 0x0002040810204081u) >> 56);
  };
  return bits(halves[0]) | bits(halves[1]) << 8;
#endif
}

// The first lane of a comparison's result that is set, from lane skip on
// (0 to 15); kByteGroup when none is.
template <typename Lanes>
inline std::size_t first_lane(Lanes lanes, std::size_t skip = 0) {
  std::uint64_t halves[2];
  static_assert(sizeof lanes == sizeof halves);
  std::memcpy(halves, &lanes, sizeof halves);
  halves[0] = first_byte_lowest(halves[0]);
  halves[1] = first_byte_lowest(halves[1]);
  if (skip >= 8) {
    halves[0] = 0;
    halves[1] &= ~std::uint64_t{0} << (8 * (skip - 8));
  } else {
    halves[0] &= ~std::uint64_t{0} << (8 * skip);
  }
  if (halves[0] != 0) return static_cast<std::size_t>(__builtin_ctzll(halves[0])) / 8;
  if (halves[1] != 0) return 8 + static_cast<std::size_t>(__builtin_ctzll(halves[1])) / 8;
  return kByteGroup;
}

// The bytes before the first quote or backslash of a group (where a string
// ends or has an escape), from lane skip on: kByteGroup when it holds none.
inline std::size_t plain_string_bytes(ByteGroup group, std::size_t skip = 0) {
  return first_lane((group == '"') | (group == '\\'), skip);
}

// The same, up to a byte from 80h on too: the start or part of a UTF-8
// character.
inline std::size_t plain_text_bytes(ByteGroup group) {
  return first_lane((group == '"') | (group == '\\') | (group >= 0x80));
}

// The first byte of a group, from lane skip on, that is not plain to the
// splitter of a line: a blank (space, tab, CR, VT, FF), a '#' or a quote;
// kByteGroup when there is none.
inline std::size_t plain_token_bytes(ByteGroup group, std::size_t skip = 0) {
  const auto control_blank = (group >= '\t') & (group <= '\r') & (group != '\n');
  return first_lane((group == ' ') | control_blank | (group == '#') | (group == '"'), skip);
}

// The first byte of a group, from lane skip on, that is not a byte of a
// call name (a to z, 0 to 9, '_'); kByteGroup when there is none.
inline std::size_t name_bytes(ByteGroup group, std::size_t skip = 0) {
  const auto letter = (group >= 'a') & (group <= 'z');
  const auto digit = (group >= '0') & (group <= '9');
  return first_lane(~(letter | digit | (group == '_')), skip);
}

// The position of the first byte from i on that find_in (a group's search)
// finds, or the end of text. The last bytes of a text of a group's size or
// more are searched in its last group, from the lane of i on.
template <typename Find>
[[gnu::always_inline]] inline std::size_t find_from(std::string_view text, std::size_t i, Find find_in) {
  const std::size_t size = text.size();
  while (i + kByteGroup <= size) {
    const std::size_t found = find_in(load_group(text.data() + i), 0);
    if (found != kByteGroup) return i + found;
    i += kByteGroup;
  }
  if (i == size || size < kByteGroup) return i;
  const std::size_t last = size - kByteGroup;
  const std::size_t found = find_in(load_group(text.data() + last), i - last);
  return found == kByteGroup ? size : last + found;
}

// The bytes of a group as words, 0 to 255, written at out: all sixteen,
// whichever of them the caller then keeps.
inline void put_group_words(ByteGroup group, std::int16_t* out) {
  const WordGroup words = __builtin_convertvector(group, WordGroup);
  std::memcpy(out, &words, sizeof words);
}

// Eight bytes of a list at once: where its commas are, and whether it holds
// anything but digits and commas, a byte of each in a mask (80h for the
// byte at, 0 for one that is not); and the value of the 1 to 8 digits
// there.
inline constexpr std::size_t kDigitGroup = 8;
// The digits of the numbers read in one step: any word has at most five.
inline constexpr std::size_t kMostPlainDigits = 5;

struct DigitGroupMarks {
  std::uint64_t commas;
  std::uint64_t other;  // neither a digit nor a comma
};

inline DigitGroupMarks mark_digit_group(const char* at) {
  using Bytes = unsigned char __attribute__((vector_size(kDigitGroup)));
  Bytes bytes;
  std::memcpy(&bytes, at, sizeof bytes);
  const auto commas = bytes == ',';
  const auto other = ~(commas | ((bytes >= '0') & (bytes <= '9')));
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  DigitGroupMarks marks;
  std::memcpy(&marks.commas, &commas, sizeof marks.commas);
  std::memcpy(&marks.other, &other, sizeof marks.other);
  marks.commas = first_byte_lowest(marks.commas) & kHighBits;
  marks.other = first_byte_lowest(marks.other) & kHighBits;
  return marks;
}

// Sixty-four bytes of a list at once, a bit a byte (bit 0 the first byte):
// its commas, and the bytes that are neither digits nor commas.
inline constexpr std::size_t kDigitBlock = 64;

struct DigitBlockMarks {
  std::uint64_t commas = 0;
  std::uint64_t other = 0;
};

inline DigitBlockMarks mark_digit_block(const char* at) {
  DigitBlockMarks block;
  for (std::size_t group = 0; group < kDigitBlock / kByteGroup; ++group) {
    const ByteGroup bytes = load_group(at + group * kByteGroup);
    const std::uint64_t commas = lane_bits(bytes == ',');
    const std::uint64_t digits = lane_bits((bytes >= '0') & (bytes <= '9'));
    block.commas |= commas << (group * kByteGroup);
    block.other |= (~(commas | digits) & 0xFFFFu) << (group * kByteGroup);
  }
  return block;
}

// The value of the count digits at at (1 to 8; kDigitGroup bytes must be
// there). They are moved to the top of a word, with 0 bytes before them,
// and combined in pairs, fours and eights; what follows them is shifted out.
// Up to four digits, the most of a coordinate, take a shorter way in 32 bits.
inline std::uint32_t digit_group_value(const char* at, std::size_t count) {
  if (count <= 4) {
    std::uint32_t v;
    std::memcpy(&v, at, sizeof v);
    v = first_byte_lowest(v);
    v = (v - 0x30303030u) << (8 * (4 - count));
    v = (v * 10 + (v >> 8)) & 0x00FF00FFu;
    return (v & 0xFFu) * 100 + (v >> 16);
  }
  constexpr std::uint64_t kZeros = 0x3030303030303030u;
  std::uint64_t v;
  std::memcpy(&v, at, sizeof v);
  v = first_byte_lowest(v);
  v = (v - kZeros) << (8 * (kDigitGroup - count));
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFu;
  v = ((v * (100 * (std::uint64_t{1} << 16) + 1)) >> 16) & 0x0000FFFF0000FFFFu;
  return static_cast<std::uint32_t>((v * (10000 * (std::uint64_t{1} << 32) + 1)) >> 32);
}

}  // namespace psdrv::script
