// The filter that an included file passes on its way to the printer. Two
// kinds of change, both in place and of the same length, so that the copy
// sends as many bytes as it read:
// - operators that would end the page or wipe it (and the DOS end-of-file
//   and end-of-job bytes) become blanks, as long as each stands as a word of
//   its own; the first occurrence that is part of a longer token ("/showpage
//   {} def" redefines it) ends that operator's blanking in the block;
// - the file's first call of each of the preamble's set-up procedures is
//   renamed to its substitute (...INI becomes ...SUB), unless it is the
//   procedure's definition ("/YAXMATINI").
#include <array>
#include <cstring>
#include <string_view>

#include "config/file_services.h"
#include "document/include_file.h"

namespace psdrv {
namespace {

constexpr std::uint8_t kBlank = 0x20;
constexpr std::uint8_t kLiteralMark = '/';

// Searched in this order.
constexpr std::array<std::string_view, 6> kRemoved = {
    "\x1a", "\x04", "showpage", "copypage", "erasepage", "initgraphics",
};
constexpr std::array<std::string_view, 4> kRedirected = {
    "QZ_MATINI",
    "YAXMATINI",
    "QZ_INIDOC",
    "YAXINIDOC",
};
constexpr std::string_view kSubstituteEnding = "SUB";

constexpr bool longest_word_holds() {
  for (std::string_view word : kRemoved) {
    if (word.size() > kIncludedLongestWord) return false;
  }
  for (std::string_view word : kRedirected) {
    if (word.size() > kIncludedLongestWord) return false;
  }
  return true;
}
static_assert(longest_word_holds(), "the copy's held-back bytes must cover every word");

const std::uint8_t* bytes_of(std::string_view word) {
  return reinterpret_cast<const std::uint8_t*>(word.data());
}

// The first occurrence of word in block[from, length), or null.
std::uint8_t* find_word(std::uint8_t* block, std::size_t from, std::size_t length, std::string_view word) {
  if (from >= length) return nullptr;
  const std::uint8_t* after = mem_search(block + from, length - from, bytes_of(word), word.size());
  if (after == nullptr) return nullptr;
  return block + (static_cast<std::size_t>(after - block) - word.size());
}

// Blanks every occurrence of one removed operator up to the first that is
// not a word of its own. The search goes on after each blanked occurrence:
// a blank cannot be part of a later one, so this finds what a search from
// the start would.
void blank_operator(std::uint8_t* block, std::size_t length, bool part_ends_here, std::string_view word) {
  const bool single_byte = word.size() == 1;
  std::size_t from = 1;
  while (std::uint8_t* hit = find_word(block, from, length, word)) {
    const std::size_t start = static_cast<std::size_t>(hit - block);
    const std::size_t end = start + word.size();
    if (!single_byte) {
      // A word that ends the block is followed by the next read, which holds
      // it again; only the end of the PostScript part is a boundary here.
      const bool joined_before = block[start - 1] > kBlank;
      const bool joined_after = end < length ? block[end] > kBlank : !part_ends_here;
      if (joined_before || joined_after) return;
    }
    std::memset(hit, kBlank, word.size());
    from = end;
  }
}

// Renames the first call of one set-up procedure; a definition stays.
void redirect_call(std::uint8_t* block, std::size_t length, std::string_view name) {
  std::uint8_t* hit = find_word(block, 1, length, name);
  if (hit == nullptr || hit[-1] == kLiteralMark) return;
  std::memcpy(hit + name.size() - kSubstituteEnding.size(), kSubstituteEnding.data(),
              kSubstituteEnding.size());
}

}  // namespace

void filter_included_block(std::uint8_t* block, std::size_t length, bool part_ends_here) {
  for (std::string_view word : kRemoved) blank_operator(block, length, part_ends_here, word);
  for (std::string_view name : kRedirected) redirect_call(block, length, name);
}

}  // namespace psdrv
