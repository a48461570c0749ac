// Reading a call script. Every line is split into tokens (strings may hold
// blanks, commas and '#'), the first token names the call and the others are
// fields, each read by the function of its kind (kFields). A fault anywhere
// stops the reading with the line and a message, so that no call of a
// faulty script is ever made. Tokens are views into the line, and the
// arrays of a call are filled in place: reading a line copies nothing but
// its words.
#include "call_script.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "call_names.h"
#include "quoted.h"

namespace psdrv::host {
namespace {

constexpr long kWordMin = -32768;
constexpr long kWordMax = 65535;
constexpr long kCountMax = 65535;

// The script is read in blocks of this size.
constexpr std::size_t kScriptBlock = 1 << 16;

// Thrown inside the reader only; ScriptLineReader::read turns it into a
// ScriptError.
struct LineError {
  std::string message;
};

[[noreturn]] void fail(std::string message) { throw LineError{std::move(message)}; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

enum class NumberForm { kBad, kOk };

// Reads a number of any size; values beyond the range of any word saturate,
// so that the caller can still say "out of range" rather than "bad number".
NumberForm read_number(std::string_view text, long& value) {
  constexpr long kSaturate = 1'000'000'000L;
  value = 0;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    for (char c : text.substr(2)) {
      const int digit = hex_digit(c);
      if (digit < 0) return NumberForm::kBad;
      value = std::min(value * 16 + digit, kSaturate);
    }
    return NumberForm::kOk;
  }
  bool negative = false;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  if (text.empty()) return NumberForm::kBad;
  for (char c : text) {
    if (c < '0' || c > '9') return NumberForm::kBad;
    value = std::min(value * 10 + (c - '0'), kSaturate);
  }
  if (negative) value = -value;
  return NumberForm::kOk;
}

long number_in(std::string_view text, long min, long max, std::string_view what) {
  long value = 0;
  if (read_number(text, value) != NumberForm::kOk) {
    fail("bad number " + quoted(text) + " in " + std::string(what));
  }
  if (value < min || value > max) {
    fail("number " + quoted(text) + " in " + std::string(what) + " is out of range (" +
         std::to_string(min) + " to " + std::to_string(max) + ")");
  }
  return value;
}

// A number from -32768 to 65535, kept as its low 16 bits.
std::int16_t word_in(std::string_view text, std::string_view what) {
  const long value = number_in(text, kWordMin, kWordMax, what);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

std::uint16_t count_in(std::string_view text, std::string_view what) {
  return static_cast<std::uint16_t>(number_in(text, 0, kCountMax, what));
}

// What a character is to the splitting of a line.
enum CharClass : std::uint8_t { kPlain, kBlank, kComment, kQuote };

struct CharClasses {
  CharClass of[256];
  constexpr CharClasses() : of() {
    for (const char c : {' ', '\t', '\r', '\v', '\f'}) of[static_cast<unsigned char>(c)] = kBlank;
    of[static_cast<unsigned char>('#')] = kComment;
    of[static_cast<unsigned char>('"')] = kQuote;
  }
};
constexpr CharClasses kCharClasses;

CharClass class_of(char c) { return kCharClasses.of[static_cast<unsigned char>(c)]; }

// The position behind the string that starts at line[pos] (its opening
// quote); a backslash takes the character after it along.
std::size_t skip_string(std::string_view line, std::size_t pos) {
  for (std::size_t i = pos + 1; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      ++i;
    } else if (line[i] == '"') {
      return i + 1;
    }
  }
  fail("unterminated string");
}

// Splits a line into tokens at blanks outside strings and drops a comment.
// The tokens keep their quotes and escapes; the field readers undo them.
void split_line(std::string_view line, std::vector<std::string_view>& tokens) {
  tokens.clear();
  const std::size_t size = line.size();
  std::size_t i = 0;
  while (i < size) {
    const CharClass first = class_of(line[i]);
    if (first == kComment) return;
    if (first == kBlank) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    CharClass next = kPlain;
    while (i < size) {
      while (i < size && (next = class_of(line[i])) == kPlain) ++i;
      if (i == size || next != kQuote) break;
      i = skip_string(line, i);
      next = kPlain;
    }
    tokens.push_back(line.substr(start, i - start));
    if (i < size && next == kComment) return;
  }
}

// The one-letter escapes of a string and the bytes they stand for.
constexpr std::string_view kEscapeLetters = "\\\"nrt";
constexpr std::string_view kEscapeBytes = "\\\"\n\r\t";

// The words of a field, written through a cursor into an array made long
// enough for the most the value can hold, and cut to what was written at
// the end: no word costs a check of the array's size.
class WordCursor {
 public:
  WordCursor(std::vector<std::int16_t>& words, std::size_t most) : words_(words) {
    words_.resize(most);
    at_ = words_.data();
  }
  ~WordCursor() { words_.resize(count()); }
  WordCursor(const WordCursor&) = delete;
  WordCursor& operator=(const WordCursor&) = delete;

  void put(std::int16_t word) { *at_++ = word; }
  std::size_t count() const { return static_cast<std::size_t>(at_ - words_.data()); }

 private:
  std::vector<std::int16_t>& words_;
  std::int16_t* at_;
};

// Reads the string that starts at text[pos] (an opening quote) into words;
// returns the position behind the closing quote.
std::size_t read_string(std::string_view text, std::size_t pos, WordCursor& words) {
  ++pos;  // the opening quote
  while (pos < text.size() && text[pos] != '"') {
    unsigned char c = static_cast<unsigned char>(text[pos++]);
    if (c == '\\') {
      if (pos >= text.size()) fail("unterminated string");
      const char e = text[pos++];
      if (e == 'x') {
        const int high = pos < text.size() ? hex_digit(text[pos]) : -1;
        const int low = pos + 1 < text.size() ? hex_digit(text[pos + 1]) : -1;
        if (high < 0 || low < 0) fail("\\x in a string needs two hexadecimal digits");
        c = static_cast<unsigned char>(high * 16 + low);
        pos += 2;
      } else {
        const std::size_t known = kEscapeLetters.find(e);
        if (known == std::string_view::npos) {
          fail("unknown escape " + quoted(std::string("\\") + e) + " in a string");
        }
        c = static_cast<unsigned char>(kEscapeBytes[known]);
      }
    }
    words.put(static_cast<std::int16_t>(c));
  }
  if (pos >= text.size()) fail("unterminated string");
  return pos + 1;
}

// Reads a number item that is not a plain decimal within the word range,
// through word_in, which says what is wrong with it; see read_word_item.
[[gnu::noinline]] std::size_t read_other_item(std::string_view value, std::size_t pos,
                                              const char* what, WordCursor& words) {
  const std::size_t end = std::min(value.find(',', pos), value.size());
  const std::string_view item = value.substr(pos, end - pos);
  if (item.empty()) fail(std::string("empty item in ") + what);
  words.put(word_in(item, what));
  return end;
}

// Reads the number item that starts at value[pos] and runs to the next
// comma or the end, appends its word and returns where it ends. A plain
// decimal within the word range, the item of nearly every script, is read
// here in one step.
inline std::size_t read_word_item(std::string_view value, std::size_t pos, const char* what,
                                  WordCursor& words) {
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
  return read_other_item(value, pos, what, words);
}

// int=ITEMS: numbers and strings separated by commas. No item is shorter
// than the word it gives.
void read_int_items(std::string_view value, std::vector<std::int16_t>& array) {
  WordCursor words(array, value.size());
  std::size_t pos = 0;
  while (pos < value.size()) {
    if (value[pos] == '"') {
      pos = read_string(value, pos, words);
    } else {
      pos = read_word_item(value, pos, "int=", words);
    }
    if (pos == value.size()) break;
    if (value[pos] != ',') fail("expected ',' after a string in int=");
    ++pos;
    if (pos == value.size()) fail("empty item in int=");
  }
}

// pts=X,Y,...: numbers only, in pairs; an item and its comma take at least
// two characters.
void read_points(std::string_view value, std::vector<std::int16_t>& array) {
  WordCursor words(array, (value.size() + 1) / 2);
  if (value.empty()) return;
  std::size_t pos = 0;
  while (true) {
    const std::size_t end = read_word_item(value, pos, "pts=", words);
    if (end == value.size()) break;
    pos = end + 1;
  }
  if (words.count() % 2 != 0) {
    fail("pts= needs x,y pairs, but " + std::to_string(words.count()) + " numbers are given");
  }
}

// The call token: a number or a name.
void read_call(std::string_view token, ScriptCall& call, bool& sub_from_name) {
  if (token.find('=') != std::string_view::npos) {
    fail("expected a call name or opcode before the field " + quoted(token));
  }
  const char first = token[0];
  if ((first >= '0' && first <= '9') || first == '-') {
    call.opcode = word_in(token, "the opcode");
    return;
  }
  const CallName* entry = find_call_name(token);
  if (entry == nullptr) fail("unknown call " + quoted(token));
  call.opcode = entry->opcode;
  call.sub_function = entry->sub_function;
  sub_from_name = entry->has_sub_function;
}

// What the field readers know of the line besides the value.
struct LineFields {
  ScriptCall& call;
  std::string_view call_token;  // the first token, for messages
  bool sub_from_name = false;   // the call's name gives the sub-function
};

void read_sub(std::string_view value, LineFields& line) {
  if (line.sub_from_name) {
    fail("sub= cannot be given with " + quoted(line.call_token) +
         ", whose name sets the sub-function");
  }
  line.call.sub_function = word_in(value, "sub=");
}

void read_int(std::string_view value, LineFields& line) { read_int_items(value, line.call.int_in); }

void read_pts(std::string_view value, LineFields& line) { read_points(value, line.call.pts_in); }

void read_nint(std::string_view value, LineFields& line) { line.call.int_count = count_in(value, "nint="); }

void read_npts(std::string_view value, LineFields& line) { line.call.pts_count = count_in(value, "npts="); }

void read_ctl6(std::string_view value, LineFields& line) { line.call.handle = word_in(value, "ctl6="); }

struct FieldKind {
  std::string_view name;
  void (*read)(std::string_view value, LineFields& line);
};

constexpr FieldKind kFields[] = {
    {"sub", read_sub},   {"int", read_int},   {"pts", read_pts},
    {"nint", read_nint}, {"npts", read_npts}, {"ctl6", read_ctl6},
};

// The field token's kind; a fault for a token that is not NAME=VALUE or
// names no field.
std::size_t field_kind(std::string_view token, std::string_view& value) {
  const std::size_t eq = token.find('=');
  if (eq == std::string_view::npos || eq == 0) {
    fail("expected a field NAME=VALUE, not " + quoted(token));
  }
  const std::string_view key = token.substr(0, eq);
  value = token.substr(eq + 1);
  for (std::size_t kind = 0; kind < std::size(kFields); ++kind) {
    if (kFields[kind].name == key) return kind;
  }
  fail("unknown field " + quoted(key));
}

// The call fills what the fields leave empty afresh for every line.
void clear_call(ScriptCall& call, int line_number) {
  call.line = line_number;
  call.opcode = 0;
  call.sub_function = 0;
  call.int_in.clear();
  call.pts_in.clear();
  call.int_count.reset();
  call.pts_count.reset();
  call.handle.reset();
}

void read_line(const std::vector<std::string_view>& tokens, int line_number, ScriptCall& call) {
  clear_call(call, line_number);
  LineFields line{call, tokens[0]};
  read_call(tokens[0], call, line.sub_from_name);

  unsigned seen = 0;  // a bit for each field kind given
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    std::string_view value;
    const std::size_t kind = field_kind(tokens[i], value);
    if ((seen & (1u << kind)) != 0) fail("field " + quoted(kFields[kind].name) + " given twice");
    seen |= 1u << kind;
    kFields[kind].read(value, line);
  }

  // The counts must cover what is listed: a count below it would silently
  // drop words the script asked for.
  const std::size_t listed_words = call.int_in.size();
  const std::size_t listed_points = call.pts_in.size() / 2;
  if (call.int_count && *call.int_count < listed_words) {
    fail("nint=" + std::to_string(*call.int_count) + " is less than the " +
         std::to_string(listed_words) + " words listed");
  }
  if (call.pts_count && *call.pts_count < listed_points) {
    fail("npts=" + std::to_string(*call.pts_count) + " is less than the " +
         std::to_string(listed_points) + " points listed");
  }
  if (listed_words > static_cast<std::size_t>(kCountMax)) fail("more than 65535 words in int=");
  if (listed_points > static_cast<std::size_t>(kCountMax)) fail("more than 65535 points in pts=");
}

}  // namespace

std::uint16_t ScriptCall::int_in_count() const {
  return int_count ? *int_count : static_cast<std::uint16_t>(int_in.size());
}

std::uint16_t ScriptCall::pts_in_count() const {
  return pts_count ? *pts_count : static_cast<std::uint16_t>(pts_in.size() / 2);
}

bool ScriptLineReader::read(std::string_view line, int line_number, ScriptCall& call,
                            std::optional<ScriptError>& error) {
  try {
    split_line(line, tokens_);
    if (tokens_.empty()) return false;
    read_line(tokens_, line_number, call);
    return true;
  } catch (const LineError& fault) {
    error = ScriptError{line_number, fault.message};
    return false;
  }
}

ScriptReader::ScriptReader(std::istream& in, std::ostream* copy)
    : in_(in), copy_(copy), block_(kScriptBlock) {}

bool ScriptReader::fill() {
  at_ = 0;
  size_ = 0;
  if (at_end_) return false;
  in_.read(block_.data(), static_cast<std::streamsize>(block_.size()));
  size_ = static_cast<std::size_t>(in_.gcount());
  if (in_.bad()) {
    read_failed_ = true;
    size_ = 0;
    return false;
  }
  if (size_ < block_.size()) at_end_ = true;
  if (copy_ != nullptr && size_ != 0) {
    copy_->write(block_.data(), static_cast<std::streamsize>(size_));
    if (!*copy_) {
      copy_failed_ = true;
      size_ = 0;
      return false;
    }
  }
  return size_ != 0;
}

bool ScriptReader::next_line(std::string_view& line) {
  // A line that runs over the end of a block is gathered in long_line_.
  long_line_.clear();
  bool gathering = false;
  for (;;) {
    if (at_ == size_ && !fill()) {
      if (read_failed_ || copy_failed_ || !gathering) return false;
      line = long_line_;  // the last line, without a line feed
      return true;
    }
    const char* start = block_.data() + at_;
    const std::size_t left = size_ - at_;
    const void* feed = std::memchr(start, '\n', left);
    if (feed == nullptr) {
      long_line_.append(start, left);
      gathering = true;
      at_ = size_;
      continue;
    }
    const auto length = static_cast<std::size_t>(static_cast<const char*>(feed) - start);
    at_ += length + 1;
    if (!gathering) {
      line = std::string_view(start, length);
    } else {
      long_line_.append(start, length);
      line = long_line_;
    }
    return true;
  }
}

bool ScriptReader::next(ScriptCall& call) {
  if (error_ || read_failed_ || copy_failed_) return false;
  std::string_view line;
  while (next_line(line)) {
    ++line_number_;
    if (lines_.read(line, line_number_, call, error_)) {
      ++calls_;
      return true;
    }
    if (error_) return false;
  }
  return false;
}

bool CheckedCalls::next(ScriptCall& call) {
  if (left_ == 0 || !reader_.next(call)) return false;
  --left_;
  return true;
}

bool CheckedCalls::differed() {
  if (left_ != 0 || reader_.error() || reader_.read_failed()) return true;
  ScriptCall more;
  return reader_.next(more);
}

ParsedScript parse_script(std::string_view text) {
  ParsedScript result;
  ScriptLineReader lines;
  ScriptCall call;
  int line_number = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_number;
    if (lines.read(line, line_number, call, result.error)) {
      result.calls.push_back(call);
    } else if (result.error) {
      result.calls.clear();
      return result;
    }
  }
  return result;
}

std::string format_script_error(std::string_view source_name, const ScriptError& error) {
  std::string text(source_name);
  text += ':';
  text += std::to_string(error.line);
  text += ": ";
  text += error.message;
  return text;
}

std::optional<long> parse_script_number(std::string_view text, long min, long max) {
  long value = 0;
  if (read_number(text, value) != NumberForm::kOk || value < min || value > max) {
    return std::nullopt;
  }
  return value;
}

}  // namespace psdrv::host
