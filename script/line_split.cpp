/*
 * Cuts a line into token views in one pass, using a table of byte classes to find blanks, comments
 * and quotes. A quote inside a token hands over to the string scan, and the token goes on behind
 * the closing quote, so blanks and '#' within strings do not split it.
 */
#include "line_split.h"

#include <cstdint>

#include "byte_groups.h"

namespace psdrv::script {
namespace {

// What a character is to the splitting of a line.
enum CharClass : std::uint8_t { kPlain, kBlank, kComment, kQuote };

struct CharClasses {
  CharClass of[256];
  constexpr CharClasses() : of() {
    // '\n' is left plain, as in is_blank; the CR of a CR LF line end counts as a blank.
    for (const char c : {' ', '\t', '\r', '\v', '\f'}) of[static_cast<unsigned char>(c)] = kBlank;
    of[static_cast<unsigned char>('#')] = kComment;
    of[static_cast<unsigned char>('"')] = kQuote;
  }
};
constexpr CharClasses kCharClasses;

// The cast keeps bytes from 0x80 on from giving a negative index where char is signed.
CharClass class_of(char c) { return kCharClasses.of[static_cast<unsigned char>(c)]; }

// skip_string, inlined into the splitter, whose loop is the hot one of
// every line. The plain bytes of the string are passed over a group at a
// time.
[[gnu::always_inline]] inline std::size_t string_end(std::string_view text, std::size_t pos) {
  const std::size_t size = text.size();
  std::size_t i = pos + 1;
  while (i < size) {
    if (size >= kByteGroup) {
      i = find_from(text, i, [](ByteGroup group, std::size_t skip) { return plain_string_bytes(group, skip); });
      // No plain byte stopped the search: without this, text[i] would be read past the end.
      if (i == size) break;
    }
    // In "a\"b" the backslash at 2 moves i to 4, past the inner quote. A backslash as the last
    // byte takes nothing along, and the string counts as open.
    if (text[i] == '\\' && i + 1 < size) {
      i += 2;
    } else if (text[i] == '"') {
      return i + 1;
    } else {
      ++i;
    }
  }
  return std::string_view::npos;
}

bool fail_open_string(std::string_view line, std::size_t token, std::size_t quote, LineFault& fault) {
  const std::string_view before = line.substr(token, quote - token);
  const std::size_t eq = before.find('=');
  // For int="abc the field is int; a token with no '=' before the quote, or one starting with '=',
  // names no field.
  if (eq != std::string_view::npos && eq != 0) fault.field = before.substr(0, eq);
  return fail(fault, "unterminated string", line.data() + quote);
}

}  // namespace

std::size_t skip_string(std::string_view text, std::size_t pos) { return string_end(text, pos); }

bool split_line(std::string_view line, std::vector<std::string_view>& tokens, LineFault& fault) {
  tokens.clear();
  const std::size_t size = line.size();
  std::size_t i = 0;
  while (i < size) {
    const CharClass first = class_of(line[i]);
    if (first == kComment) return true;
    if (first == kBlank) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    CharClass next = kPlain;
    while (i < size) {
      if (size >= kByteGroup) {
        i = find_from(line, i, [](ByteGroup group, std::size_t skip) { return plain_token_bytes(group, skip); });
      }
      while (i < size && (next = class_of(line[i])) == kPlain) ++i;
      // Only a quote keeps the token going: name="a b"c is one token.
      if (i == size || next != kQuote) break;
      const std::size_t quote = i;
      i = string_end(line, quote);
      if (i == std::string_view::npos) return fail_open_string(line, start, quote, fault);
      next = kPlain;
    }
    tokens.push_back(line.substr(start, i - start));
    if (i < size && next == kComment) return true;
  }
  return true;
}

}  // namespace psdrv::script
