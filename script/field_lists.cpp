#include "field_lists.h"

#include <algorithm>
#include <string>
#include <utility>

#include "byte_groups.h"
#include "code_page_437.h"
#include "line_split.h"
#include "quoted_text.h"
#include "script_number.h"

namespace psdrv::script {
namespace {

// The one-letter escapes of a string and the bytes they stand for.
constexpr std::string_view kEscapeLetters = "\\\"nrt";
constexpr std::string_view kEscapeBytes = "\\\"\n\r\t";

// The words of a field, written through a cursor behind the words an array
// holds, into room made for the most the value can give, and cut to what
// was written at the end: no word costs a check of the array's size.
class WordCursor {
 public:
  WordCursor(std::vector<std::int16_t>& words, std::size_t most) : words_(words) {
    const std::size_t held = words_.size();
    words_.resize(held + most);
    at_ = words_.data() + held;
  }
  ~WordCursor() { words_.resize(count()); }
  WordCursor(const WordCursor&) = delete;
  WordCursor& operator=(const WordCursor&) = delete;

  void put(std::int16_t word) { *at_++ = word; }
  // The first count bytes of a group, as many words. The room holds all
  // sixteen: the group lies inside the value, and the words written so far
  // are no more than the bytes before it.
  void put_group(ByteGroup group, std::size_t count) {
    put_group_words(group, at_);
    at_ += count;
  }
  // The words the array holds, those written included.
  std::size_t count() const { return static_cast<std::size_t>(at_ - words_.data()); }

  static constexpr bool kKeepsWords = true;

 private:
  std::vector<std::int16_t>& words_;
  std::int16_t* at_;
};

// The same readings, for a check that only counts the words: what a value
// gives, and where it is wrong, is the same either way.
class WordCount {
 public:
  void put(std::int16_t) { ++count_; }
  void put_group(ByteGroup, std::size_t count) { count_ += count; }
  std::size_t count() const { return count_; }

  static constexpr bool kKeepsWords = false;

 private:
  std::size_t count_ = 0;
};

// The code page 437 code of the UTF-8 character that starts at text[pos], a
// byte from 80h on; pos behind it. False, with the fault at the character,
// for bytes that are not UTF-8 and for a character the code page lacks.
[[gnu::noinline]] bool read_character_code(std::string_view text, std::size_t& pos,
                                           unsigned char& code, LineFault& fault) {
  const char* const at = text.data() + pos;
  char32_t character = 0;
  if (read_utf8(text, pos, character) != Utf8Read::kCharacter) {
    return fail(fault,
                "the byte " + escaped(text.substr(pos, 1)) +
                    " is not UTF-8; a script is UTF-8 text, and \\xHH in a string gives any byte",
                at);
  }
  const int found = code_page_437_code(character);
  if (found < 0) {
    return fail(fault,
                unicode_name(character) +
                    " is not a character of code page 437, the driver's character set; \\xHH "
                    "in a string gives any byte",
                at);
  }
  code = static_cast<unsigned char>(found);
  return true;
}

// The faults of a string, made out of the way of the loop that reads it:
// each returns kFault.
[[gnu::cold, gnu::noinline]] std::size_t fail_open_string(LineFault& fault, const char* quote) {
  fail(fault, "unterminated string", quote);
  return kFault;
}

[[gnu::cold, gnu::noinline]] std::size_t fail_hex_escape(LineFault& fault, const char* escape) {
  fail(fault, "\\x in a string needs two hexadecimal digits", escape);
  return kFault;
}

[[gnu::cold, gnu::noinline]] std::size_t fail_escape(LineFault& fault, char letter, const char* escape) {
  fail(fault, "unknown escape " + quoted(std::string("\\") + letter) + " in a string", escape);
  return kFault;
}

// Reads the string that starts at text[pos] (an opening quote) into words,
// its characters as codes of code page 437 when as_text, else its bytes;
// returns the position behind the closing quote, or kFault with the fault
// at the escape that is wrong. Inlined into the list reader: its loop is
// the hot one of every text call.
template <typename Words>
[[gnu::always_inline]] inline std::size_t read_string(std::string_view text, std::size_t pos,
                                                   bool as_text, Words& words, LineFault& fault) {
  const std::size_t open = pos++;  // the opening quote
  while (pos < text.size() && text[pos] != '"') {
    // The plain bytes of a group, each its own word.
    if (pos + kByteGroup <= text.size()) {
      const ByteGroup group = load_group(text.data() + pos);
      const std::size_t plain = as_text ? plain_text_bytes(group) : plain_string_bytes(group);
      if (plain != 0) {
        words.put_group(group, plain);
        pos += plain;
        continue;
      }
    }
    unsigned char c = static_cast<unsigned char>(text[pos++]);
    if (c >= 0x80 && as_text) {
      --pos;
      if (!read_character_code(text, pos, c, fault)) return kFault;
    } else if (c == '\\') {
      const char* const escape = text.data() + pos - 1;
      if (pos >= text.size()) return fail_open_string(fault, text.data() + open);
      const char e = text[pos++];
      if (e == 'x') {
        const int high = pos < text.size() ? hex_digit(text[pos]) : -1;
        const int low = pos + 1 < text.size() ? hex_digit(text[pos + 1]) : -1;
        if (high < 0 || low < 0) return fail_hex_escape(fault, escape);
        c = static_cast<unsigned char>(high * 16 + low);
        pos += 2;
      } else {
        const std::size_t known = kEscapeLetters.find(e);
        if (known == std::string_view::npos) return fail_escape(fault, e, escape);
        c = static_cast<unsigned char>(kEscapeBytes[known]);
      }
    }
    words.put(static_cast<std::int16_t>(c));
  }
  if (pos >= text.size()) return fail_open_string(fault, text.data() + open);
  return pos + 1;
}

// The lists of numbers, for the place of a fault in them.
enum class ListKind { kWords, kPoints };

// The item of a list that starts at value[pos], counted from 1, a string
// as one item. The text before it has been read, so its strings are closed.
std::size_t item_number(std::string_view value, std::size_t pos) {
  std::size_t item = 1;
  for (std::size_t i = 0; i < pos; ++i) {
    if (value[i] == '"') {
      i = skip_string(value, i) - 1;
    } else if (value[i] == ',') {
      ++item;
    }
  }
  return item;
}

// A fault in the item at value[pos], which would have given the word at
// index word: "item 12 (word [11])" of int=, "item 5 (p2.x)" of pts=.
std::size_t fail_item(std::string_view value, std::size_t pos, ListKind kind, std::size_t word,
                      LineFault& fault) {
  std::string item = "item " + std::to_string(item_number(value, pos));
  if (kind == ListKind::kWords) {
    item += " (word [" + std::to_string(word) + "])";
  } else {
    item += " (p" + std::to_string(word / 2) + (word % 2 == 0 ? ".x)" : ".y)");
  }
  fault.item = std::move(item);
  return kFault;
}

// Reads a number item that is not a plain decimal within the word range,
// through word_in, which says what is wrong with it; see read_word_item.
template <typename Words>
[[gnu::noinline]] std::size_t read_other_item(std::string_view value, std::size_t pos,
                                              ListKind kind, Words& words, LineFault& fault) {
  const std::size_t end = std::min(value.find(',', pos), value.size());
  const std::string_view item = value.substr(pos, end - pos);
  if (item.empty()) {
    fail(fault, "empty item");
    return fail_item(value, pos, kind, words.count(), fault);
  }
  const std::optional<std::int16_t> word = word_in(item, fault);
  if (!word) return fail_item(value, pos, kind, words.count(), fault);
  words.put(*word);
  return end;
}

// Reads the number item that starts at value[pos] and runs to the next
// comma or the end, appends its word and returns where it ends, or kFault.
// A plain decimal within the word range, the item of nearly every script,
// is read here in one step.
template <typename Words>
inline std::size_t read_word_item(std::string_view value, std::size_t pos, ListKind kind,
                                  Words& words, LineFault& fault) {
  constexpr std::ptrdiff_t kPlainDigits = 5;
  const char* const begin = value.data();
  const char* const end = begin + value.size();
  const char* p = begin + pos;
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  const char* const digits = p;
  unsigned magnitude = 0;
  for (; p < end && p - digits < kPlainDigits; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
    if (digit > 9) break;
    magnitude = magnitude * 10 + digit;
  }
  const bool whole = p != digits && (p == end || *p == ',');
  if (whole && magnitude <= (negative ? static_cast<unsigned>(-kWordMin) : static_cast<unsigned>(kWordMax))) {
    const unsigned word = negative ? 0x10000u - magnitude : magnitude;
    words.put(static_cast<std::int16_t>(static_cast<std::uint16_t>(word)));
    return static_cast<std::size_t>(p - begin);
  }
  return read_other_item(value, pos, kind, words, fault);
}

// Reads the items from the one that starts at value[pos] on, as long as
// they are plain decimals of 1 to 5 digits within the word range, each
// followed by a comma, and returns where the first item it leaves starts.
// The commas of sixty-four bytes are found at once, then those of eight,
// and the numbers between them read in one step each, so that no item
// waits for the one before it to be read; what it leaves (a sign,
// hexadecimal, a fault, the last bytes of the value) read_word_item reads
// as before, with the same words. A check that counts the words needs the
// value only of a number of five digits, which may be beyond the range.
template <typename Words>
[[gnu::always_inline]] inline std::size_t read_plain_items(std::string_view value, std::size_t pos,
                                                        Words& words) {
  const char* const text = value.data();
  const std::size_t size = value.size();
  std::size_t start = pos;  // of the item being read
  // The item that ends at the comma at text[comma]; false where the
  // careful reading must take it.
  const auto item_to = [&](std::size_t comma) {
    const std::size_t digits = comma - start;
    if (digits == 0 || digits > kMostPlainDigits || start + kDigitGroup > size) return false;
    if constexpr (!Words::kKeepsWords) {
      if (digits < kMostPlainDigits) {
        words.put(0);
        start = comma + 1;
        return true;
      }
    }
    const std::uint32_t number = digit_group_value(text + start, digits);
    if (number > static_cast<std::uint32_t>(kWordMax)) return false;
    words.put(static_cast<std::int16_t>(static_cast<std::uint16_t>(number)));
    start = comma + 1;
    return true;
  };
  std::size_t at = pos;
  for (; at + kDigitBlock <= size; at += kDigitBlock) {
    const DigitBlockMarks marks = mark_digit_block(text + at);
    // The commas before the first byte that is neither digit nor comma.
    const std::uint64_t commas = marks.other == 0 ? marks.commas : marks.commas & ((marks.other & -marks.other) - 1);
    for (std::uint64_t left = commas; left != 0; left &= left - 1) {
      if (!item_to(at + static_cast<std::size_t>(__builtin_ctzll(left)))) return start;
    }
    if (marks.other != 0) return start;
  }
  for (; at + kDigitGroup <= size; at += kDigitGroup) {
    const DigitGroupMarks marks = mark_digit_group(text + at);
    if (marks.other != 0) break;
    for (std::uint64_t commas = marks.commas; commas != 0; commas &= commas - 1) {
      if (!item_to(at + static_cast<std::size_t>(__builtin_ctzll(commas)) / 8)) return start;
    }
  }
  return start;
}

// The strings are read by read_string, the numbers here; a string's fault
// is dropped with the rest, since the general reading finds it again.
// Inlined into each of its two callers, so that the cursor stays in
// registers rather than in memory.
template <typename Words>
[[gnu::always_inline]] inline std::size_t plain_int_items(std::string_view rest, bool as_text,
                                                       Words& words) {
  LineFault ignored;
  const std::size_t size = rest.size();
  std::size_t pos = 0;
  while (pos < size && !is_blank(rest[pos])) {
    if (rest[pos] == '"') {
      pos = read_string(rest, pos, as_text, words, ignored);
      if (pos == kFault) return kFault;
    } else {
      const bool negative = rest[pos] == '-';
      std::size_t at = negative ? pos + 1 : pos;
      const std::size_t digits = at;
      unsigned magnitude = 0;
      for (; at < size && at - digits < kMostPlainDigits; ++at) {
        const unsigned digit = static_cast<unsigned char>(rest[at]) - static_cast<unsigned>('0');
        if (digit > 9) break;
        magnitude = magnitude * 10 + digit;
      }
      const auto most = static_cast<unsigned>(negative ? -kWordMin : kWordMax);
      if (at == digits || magnitude > most) return kFault;
      words.put(static_cast<std::int16_t>(static_cast<std::uint16_t>(negative ? 0x10000u - magnitude : magnitude)));
      pos = at;
    }
    if (pos == size || is_blank(rest[pos])) break;
    // A comma, and an item behind it.
    if (rest[pos] != ',' || pos + 1 == size || is_blank(rest[pos + 1]) || rest[pos + 1] == ',') {
      return kFault;
    }
    ++pos;
  }
  return pos;
}

[[gnu::cold, gnu::noinline]] bool fail_pairs(LineFault& fault, std::size_t numbers) {
  return fail(fault, "x,y pairs are needed, but " + std::to_string(numbers) +
                         (numbers == 1 ? " number is given" : " numbers are given"));
}

// An item and its comma take at least two characters. The plain items go
// eight bytes at a time (read_plain_items), the others one by one.
template <typename Words>
[[gnu::always_inline]] inline bool points(std::string_view value, Words& words, LineFault& fault) {
  if (value.empty()) return true;
  std::size_t pos = 0;
  while (true) {
    pos = read_plain_items(value, pos, words);
    const std::size_t end = read_word_item(value, pos, ListKind::kPoints, words, fault);
    if (end == kFault) return false;
    if (end == value.size()) break;
    pos = end + 1;
  }
  if (words.count() % 2 != 0) return fail_pairs(fault, words.count());
  return true;
}

}  // namespace

// No item is shorter than the word it gives.
bool read_int_items(std::string_view value, bool as_text, std::vector<std::int16_t>& array,
                    LineFault& fault) {
  WordCursor words(array, value.size());
  std::size_t pos = 0;
  while (pos < value.size()) {
    if (value[pos] == '"') {
      pos = read_string(value, pos, as_text, words, fault);
    } else {
      pos = read_word_item(value, pos, ListKind::kWords, words, fault);
    }
    if (pos == kFault) return false;
    if (pos == value.size()) break;
    if (value[pos] != ',') return fail(fault, "expected ',' after a string", value.data() + pos);
    ++pos;
    if (pos == value.size()) {
      fail(fault, "empty item");
      fail_item(value, pos, ListKind::kWords, words.count(), fault);
      return false;
    }
  }
  return true;
}

std::size_t read_plain_int_items(std::string_view rest, bool as_text,
                                 std::vector<std::int16_t>& array) {
  const std::size_t held = array.size();
  std::size_t length = kFault;
  {
    WordCursor words(array, rest.size());
    length = plain_int_items(rest, as_text, words);
  }
  if (length == kFault) array.resize(held);
  return length;
}

std::size_t check_plain_int_items(std::string_view rest, bool as_text, std::size_t& words) {
  WordCount count;
  const std::size_t length = plain_int_items(rest, as_text, count);
  words = count.count();
  return length;
}

bool read_points(std::string_view value, std::vector<std::int16_t>& array, LineFault& fault) {
  WordCursor words(array, (value.size() + 1) / 2);
  return points(value, words, fault);
}

bool check_points(std::string_view value, std::size_t& words) {
  WordCount count;
  LineFault ignored;
  const bool good = points(value, count, ignored);
  words = count.count();
  return good;
}

std::size_t read_string_words(std::string_view value, std::vector<std::int16_t>& words,
                              LineFault& fault) {
  WordCursor cursor(words, value.size());
  return read_string(value, 0, false, cursor, fault);
}

}  // namespace psdrv::script
