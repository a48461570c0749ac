#include "common_lines.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "byte_groups.h"
#include "call_lookup.h"
#include "field_lists.h"
#include "line_fault.h"
#include "line_split.h"
#include "script_number.h"

namespace psdrv::script {
namespace {

// The bytes of call names.
struct NameBytes {
  bool of[256];
  constexpr NameBytes() : of() {
    for (char c = 'a'; c <= 'z'; ++c) of[static_cast<unsigned char>(c)] = true;
    for (char c = '0'; c <= '9'; ++c) of[static_cast<unsigned char>(c)] = true;
    of[static_cast<unsigned char>('_')] = true;
  }
};
constexpr NameBytes kNameBytes;

bool is_name_char(char c) { return kNameBytes.of[static_cast<unsigned char>(c)]; }

// The fields read here, four bytes with their '=', compared as one word.
constexpr std::size_t kFieldBytes = 4;
constexpr std::uint32_t field_word(const char (&name)[kFieldBytes + 1]) {
  std::uint32_t word = 0;
  for (std::size_t i = kFieldBytes; i-- > 0;) word = word << 8 | static_cast<unsigned char>(name[i]);
  return word;
}
constexpr std::uint32_t kInt = field_word("int=");
constexpr std::uint32_t kPts = field_word("pts=");

// The four bytes at line[at] as a word (little-endian, as field_word makes
// it), or 0 when the line has fewer left.
std::uint32_t field_at(std::string_view line, std::size_t at) {
  if (line.size() - at < kFieldBytes) return 0;
  std::uint32_t word;
  std::memcpy(&word, line.data() + at, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap32(word);
  return word;
}

// The end of the pts= value that starts at line[at]: the first blank, or
// the end of the line; npos for a byte the general reading must see (a
// quote, a '#').
std::size_t points_end(std::string_view line, std::size_t at) {
  std::size_t end = at;
  if (line.size() >= kByteGroup) {
    end = find_from(line, at, [](ByteGroup group, std::size_t skip) { return plain_token_bytes(group, skip); });
  } else {
    while (end < line.size() && !is_blank(line[end]) && line[end] != '"' && line[end] != '#') ++end;
  }
  if (end < line.size() && !is_blank(line[end])) return std::string_view::npos;
  return end;
}

}  // namespace

namespace {

// With kKeepWords the words go into the call's arrays; without, they are
// only counted, for the checks of their number.
template <bool kKeepWords>
bool common_line(std::string_view line, int line_number, ScriptCall& call) {
  const std::size_t size = line.size();
  std::size_t i = 0;
  while (i < size && is_blank(line[i])) ++i;
  const std::size_t name_start = i;
  if (size >= kByteGroup) {
    i = find_from(line, i, [](ByteGroup group, std::size_t skip) { return name_bytes(group, skip); });
  } else {
    while (i < size && is_name_char(line[i])) ++i;
  }
  if (i == name_start || (i < size && !is_blank(line[i]))) return false;
  const char first = line[name_start];
  if ((first >= '0' && first <= '9')) return false;  // an opcode: the general reading
  const CallName* entry = look_up_call_name(line.substr(name_start, i - name_start));
  if (entry == nullptr) return false;

  call.line = line_number;
  call.opcode = entry->opcode;
  call.sub_function = entry->sub_function;
  call.int_in.clear();
  call.pts_in.clear();
  call.int_count.reset();
  call.pts_count.reset();
  call.handle.reset();

  std::size_t words = 0;
  std::size_t coordinates = 0;
  bool seen_int = false;
  bool seen_pts = false;
  for (;;) {
    while (i < size && is_blank(line[i])) ++i;
    if (i == size || line[i] == '#') break;  // a comment at a token's start ends the line
    const std::uint32_t field = field_at(line, i);
    if (!seen_int && field == kInt) {
      seen_int = true;
      i += kFieldBytes;
      const bool as_text = is_text_call(call.opcode, call.sub_function);
      std::size_t length = kFault;
      if constexpr (kKeepWords) {
        length = read_plain_int_items(line.substr(i), as_text, call.int_in);
        words = call.int_in.size();
      } else {
        length = check_plain_int_items(line.substr(i), as_text, words);
      }
      if (length == kFault) return false;
      i += length;
    } else if (!seen_pts && field == kPts) {
      seen_pts = true;
      i += kFieldBytes;
      const std::size_t end = points_end(line, i);
      if (end == std::string_view::npos) return false;
      const std::string_view value = line.substr(i, end - i);
      if constexpr (kKeepWords) {
        LineFault ignored;
        if (!read_points(value, call.pts_in, ignored)) return false;
        coordinates = call.pts_in.size();
      } else {
        if (!check_points(value, coordinates)) return false;
      }
      i = end;
    } else {
      return false;
    }
  }
  return words <= static_cast<std::size_t>(kCountMax) &&
         coordinates / 2 <= static_cast<std::size_t>(kCountMax);
}

}  // namespace

bool read_common_line(std::string_view line, int line_number, ScriptCall& call) {
  return common_line<true>(line, line_number, call);
}

bool check_common_line(std::string_view line, int line_number, ScriptCall& call) {
  return common_line<false>(line, line_number, call);
}

}  // namespace psdrv::script
