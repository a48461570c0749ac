// Reading a call script. Every line is split into tokens (strings may hold
// blanks, commas and '#'), the first token names the call and the others are
// fields. A fault anywhere stops the reading with the line and a message, so
// that no call of a faulty script is ever made.
#include "call_script.h"

#include <algorithm>
#include <string>
#include <utility>

#include "call_names.h"
#include "quoted.h"

namespace psdrv::host {
namespace {

constexpr long kWordMin = -32768;
constexpr long kWordMax = 65535;
constexpr long kCountMax = 65535;

// Thrown inside the reader only; parse_script turns it into a ScriptError.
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

// Splits a line into tokens at blanks outside strings and drops a comment.
// The tokens keep their quotes and escapes; the field readers undo them.
std::vector<std::string> split_line(std::string_view line) {
  std::vector<std::string> tokens;
  std::string current;
  bool in_string = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (in_string) {
      current += c;
      if (c == '\\' && i + 1 < line.size()) {
        current += line[++i];
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '#') break;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f') {
      if (!current.empty()) tokens.push_back(std::move(current));
      current.clear();
      continue;
    }
    if (c == '"') in_string = true;
    current += c;
  }
  if (in_string) fail("unterminated string");
  if (!current.empty()) tokens.push_back(std::move(current));
  return tokens;
}

// The one-letter escapes of a string and the bytes they stand for.
constexpr std::string_view kEscapeLetters = "\\\"nrt";
constexpr std::string_view kEscapeBytes = "\\\"\n\r\t";

// Reads the string that starts at text[pos] (an opening quote) into words;
// returns the position behind the closing quote.
std::size_t read_string(std::string_view text, std::size_t pos, std::vector<std::int16_t>& words) {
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
    words.push_back(static_cast<std::int16_t>(c));
  }
  if (pos >= text.size()) fail("unterminated string");
  return pos + 1;
}

// int=ITEMS: numbers and strings separated by commas.
std::vector<std::int16_t> read_int_items(std::string_view value) {
  std::vector<std::int16_t> words;
  std::size_t pos = 0;
  while (pos < value.size()) {
    if (value[pos] == '"') {
      pos = read_string(value, pos, words);
    } else {
      const std::size_t end = std::min(value.find(',', pos), value.size());
      const std::string_view item = value.substr(pos, end - pos);
      if (item.empty()) fail("empty item in int=");
      words.push_back(word_in(item, "int="));
      pos = end;
    }
    if (pos == value.size()) break;
    if (value[pos] != ',') fail("expected ',' after a string in int=");
    ++pos;
    if (pos == value.size()) fail("empty item in int=");
  }
  return words;
}

// pts=X,Y,...: numbers only, in pairs.
std::vector<std::int16_t> read_points(std::string_view value) {
  std::vector<std::int16_t> words;
  if (value.empty()) return words;
  std::size_t pos = 0;
  while (true) {
    const std::size_t end = std::min(value.find(',', pos), value.size());
    const std::string_view item = value.substr(pos, end - pos);
    if (item.empty()) fail("empty item in pts=");
    words.push_back(word_in(item, "pts="));
    if (end == value.size()) break;
    pos = end + 1;
  }
  if (words.size() % 2 != 0) {
    fail("pts= needs x,y pairs, but " + std::to_string(words.size()) + " numbers are given");
  }
  return words;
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

ScriptCall read_line(std::vector<std::string> tokens, int line_number) {
  ScriptCall call;
  call.line = line_number;
  bool sub_from_name = false;
  read_call(tokens[0], call, sub_from_name);

  std::vector<std::string_view> seen;
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    const std::string_view token = tokens[i];
    const std::size_t eq = token.find('=');
    if (eq == std::string_view::npos || eq == 0) {
      fail("expected a field NAME=VALUE, not " + quoted(token));
    }
    const std::string_view key = token.substr(0, eq);
    const std::string_view value = token.substr(eq + 1);
    for (std::string_view earlier : seen) {
      if (earlier == key) fail("field " + quoted(key) + " given twice");
    }
    seen.push_back(key);

    if (key == "sub") {
      if (sub_from_name) {
        fail("sub= cannot be given with " + quoted(tokens[0]) +
             ", whose name sets the sub-function");
      }
      call.sub_function = word_in(value, "sub=");
    } else if (key == "int") {
      call.int_in = read_int_items(value);
    } else if (key == "pts") {
      call.pts_in = read_points(value);
    } else if (key == "nint") {
      call.int_count = count_in(value, "nint=");
    } else if (key == "npts") {
      call.pts_count = count_in(value, "npts=");
    } else if (key == "ctl6") {
      call.handle = word_in(value, "ctl6=");
    } else {
      fail("unknown field " + quoted(key));
    }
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
  return call;
}

}  // namespace

std::uint16_t ScriptCall::int_in_count() const {
  return int_count ? *int_count : static_cast<std::uint16_t>(int_in.size());
}

std::uint16_t ScriptCall::pts_in_count() const {
  return pts_count ? *pts_count : static_cast<std::uint16_t>(pts_in.size() / 2);
}

ParsedScript parse_script(std::string_view text) {
  ParsedScript result;
  int line_number = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_number;
    try {
      std::vector<std::string> tokens = split_line(line);
      if (tokens.empty()) continue;
      result.calls.push_back(read_line(std::move(tokens), line_number));
    } catch (const LineError& error) {
      result.calls.clear();
      result.error = ScriptError{line_number, error.message};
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
