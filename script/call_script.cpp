// Reading a call script. Every line is split into tokens (strings may hold
// blanks, commas and '#'), the first token names the call and the others are
// fields, each read by the function of its kind (kFields). A fault anywhere
// stops the reading with the line and a message that says which field is
// wrong, and where in it, so that no call of a faulty script is ever made.
// Tokens are views into the line, and the arrays of a call are filled in
// place: reading a line copies nothing but its words.
//
// The named fields of the open call (page=, port=, file= and the attribute
// defaults) are gathered while the line is read and placed into int_in
// once every field is known, behind the words that int= lists
// (place_open_fields).
#include "call_script.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "call_names.h"
#include "core/page_sizes.h"
#include "open_fields.h"
#include "quoted_text.h"

namespace psdrv::script {
namespace {

constexpr long kWordMin = -32768;
constexpr long kWordMax = 65535;
constexpr long kCountMax = 65535;

// The script is read in blocks of this size.
constexpr std::size_t kScriptBlock = 1 << 16;

// Thrown inside the reader only; ScriptLineReader::read turns it into a
// ScriptError. The fields that say where the fault is are filled by those
// who know it: the field's name by the line (or the splitter, for a string
// left open), the item by the readers of lists, the byte by the readers of
// strings and tokens.
struct LineError {
  std::string message;
  std::string item = {};             // "item 3 (word [2])"
  const char* at = nullptr;          // the byte of the line, for its column
  std::string_view field = {};       // the field's name, without '='
};

[[noreturn]] void fail(std::string message) { throw LineError{std::move(message)}; }

[[noreturn]] void fail_at(const char* at, std::string message) {
  throw LineError{std::move(message), {}, at};
}

[[noreturn]] void fail_field(std::string_view field, std::string message) {
  throw LineError{std::move(message), {}, nullptr, field};
}

// "field int=, item 3 (word [2]): MESSAGE", with what is known of the place.
std::string describe(const LineError& fault, std::string_view line) {
  std::string text;
  const auto part = [&text](const std::string& what) {
    if (!text.empty()) text += ", ";
    text += what;
  };
  if (!fault.field.empty()) part("field " + escaped(fault.field) + "=");
  if (!fault.item.empty()) part(fault.item);
  if (fault.at != nullptr) part("column " + std::to_string(fault.at - line.data() + 1));
  if (!text.empty()) text += ": ";
  text += fault.message;
  return text;
}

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

// "(MIN to MAX)". Built by appending: g++ 12 at -O3 warns falsely about
// "(" + std::string.
std::string range_text(long min, long max) {
  std::string text = "(";
  text += std::to_string(min);
  text += " to ";
  text += std::to_string(max);
  text += ')';
  return text;
}

// A number within [min, max]; a fault for text that is not a number or out
// of range. A number's text holds only digits, '-' and 'x', so it is shown
// as it was written.
long number_in(std::string_view text, long min, long max) {
  long value = 0;
  if (read_number(text, value) != NumberForm::kOk) fail("bad number " + quoted(text));
  if (value < min || value > max) {
    fail(std::string(text) + " is out of range " + range_text(min, max));
  }
  return value;
}

// A number from -32768 to 65535, kept as its low 16 bits.
std::int16_t word_in(std::string_view text) {
  const long value = number_in(text, kWordMin, kWordMax);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

std::uint16_t count_in(std::string_view text) {
  return static_cast<std::uint16_t>(number_in(text, 0, kCountMax));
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
// quote), or npos when it is not closed; a backslash takes the character
// after it along.
std::size_t skip_string(std::string_view line, std::size_t pos) {
  for (std::size_t i = pos + 1; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      ++i;
    } else if (line[i] == '"') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// A string left open: the fault is at its opening quote, in the field
// whose token it is part of.
[[noreturn]] void fail_open_string(std::string_view line, std::size_t token, std::size_t quote) {
  LineError fault{"unterminated string", {}, line.data() + quote};
  const std::string_view before = line.substr(token, quote - token);
  const std::size_t eq = before.find('=');
  if (eq != std::string_view::npos && eq != 0) fault.field = before.substr(0, eq);
  throw fault;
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
      const std::size_t quote = i;
      i = skip_string(line, quote);
      if (i == std::string_view::npos) fail_open_string(line, start, quote);
      next = kPlain;
    }
    tokens.push_back(line.substr(start, i - start));
    if (i < size && next == kComment) return;
  }
}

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
  // The words the array holds, those written included.
  std::size_t count() const { return static_cast<std::size_t>(at_ - words_.data()); }

 private:
  std::vector<std::int16_t>& words_;
  std::int16_t* at_;
};

// Reads the string that starts at text[pos] (an opening quote) into words;
// returns the position behind the closing quote. Its faults are at the
// escape that is wrong. Inlined into the list reader: its loop is the hot
// one of every text call.
[[gnu::always_inline]] inline std::size_t read_string(std::string_view text, std::size_t pos,
                                                   WordCursor& words) {
  const std::size_t open = pos++;  // the opening quote
  while (pos < text.size() && text[pos] != '"') {
    unsigned char c = static_cast<unsigned char>(text[pos++]);
    if (c == '\\') {
      const char* const escape = text.data() + pos - 1;
      if (pos >= text.size()) fail_at(text.data() + open, "unterminated string");
      const char e = text[pos++];
      if (e == 'x') {
        const int high = pos < text.size() ? hex_digit(text[pos]) : -1;
        const int low = pos + 1 < text.size() ? hex_digit(text[pos + 1]) : -1;
        if (high < 0 || low < 0) fail_at(escape, "\\x in a string needs two hexadecimal digits");
        c = static_cast<unsigned char>(high * 16 + low);
        pos += 2;
      } else {
        const std::size_t known = kEscapeLetters.find(e);
        if (known == std::string_view::npos) {
          fail_at(escape, "unknown escape " + quoted(std::string("\\") + e) + " in a string");
        }
        c = static_cast<unsigned char>(kEscapeBytes[known]);
      }
    }
    words.put(static_cast<std::int16_t>(c));
  }
  if (pos >= text.size()) fail_at(text.data() + open, "unterminated string");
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
[[noreturn]] void fail_item(std::string_view value, std::size_t pos, ListKind kind,
                            std::size_t word, std::string message) {
  std::string item = "item " + std::to_string(item_number(value, pos));
  if (kind == ListKind::kWords) {
    item += " (word [" + std::to_string(word) + "])";
  } else {
    item += " (p" + std::to_string(word / 2) + (word % 2 == 0 ? ".x)" : ".y)");
  }
  throw LineError{std::move(message), std::move(item)};
}

// Reads a number item that is not a plain decimal within the word range,
// through word_in, which says what is wrong with it; see read_word_item.
[[gnu::noinline]] std::size_t read_other_item(std::string_view value, std::size_t pos,
                                              ListKind kind, WordCursor& words) {
  const std::size_t end = std::min(value.find(',', pos), value.size());
  const std::string_view item = value.substr(pos, end - pos);
  if (item.empty()) fail_item(value, pos, kind, words.count(), "empty item");
  try {
    words.put(word_in(item));
  } catch (LineError& fault) {
    fail_item(value, pos, kind, words.count(), std::move(fault.message));
  }
  return end;
}

// Reads the number item that starts at value[pos] and runs to the next
// comma or the end, appends its word and returns where it ends. A plain
// decimal within the word range, the item of nearly every script, is read
// here in one step.
inline std::size_t read_word_item(std::string_view value, std::size_t pos, ListKind kind,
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
  return read_other_item(value, pos, kind, words);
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
      pos = read_word_item(value, pos, ListKind::kWords, words);
    }
    if (pos == value.size()) break;
    if (value[pos] != ',') fail_at(value.data() + pos, "expected ',' after a string");
    ++pos;
    if (pos == value.size()) fail_item(value, pos, ListKind::kWords, words.count(), "empty item");
  }
}

// pts=X,Y,...: numbers only, in pairs; an item and its comma take at least
// two characters.
void read_points(std::string_view value, std::vector<std::int16_t>& array) {
  WordCursor words(array, (value.size() + 1) / 2);
  if (value.empty()) return;
  std::size_t pos = 0;
  while (true) {
    const std::size_t end = read_word_item(value, pos, ListKind::kPoints, words);
    if (end == value.size()) break;
    pos = end + 1;
  }
  if (words.count() % 2 != 0) {
    fail("x,y pairs are needed, but " + std::to_string(words.count()) +
         (words.count() == 1 ? " number is given" : " numbers are given"));
  }
}

// The call token: a number or a name.
void read_call(std::string_view token, ScriptCall& call, bool& sub_from_name) {
  if (token.find('=') != std::string_view::npos) {
    fail("expected a call name or opcode before the field " + quoted(token));
  }
  const char first = token[0];
  if ((first >= '0' && first <= '9') || first == '-') {
    try {
      call.opcode = word_in(token);
    } catch (LineError& fault) {
      fault.message = "the opcode: " + fault.message;
      throw;
    }
    return;
  }
  const CallName* entry = find_call_name(token);
  if (entry == nullptr) fail("unknown call " + quoted(token));
  call.opcode = entry->opcode;
  call.sub_function = entry->sub_function;
  sub_from_name = entry->has_sub_function;
}

// The named fields of the open call, as the line gives them; the words
// they stand for are placed once the whole line is read.
struct OpenFields {
  unsigned attributes = 0;  // a bit for each of kAttributeFields given
  std::int16_t attribute_words[std::size(kAttributeFields)] = {};
  std::optional<std::uint8_t> page;  // the page-size index
  std::int16_t page_width = 0;       // with kOpenCustomPage
  std::int16_t page_height = 0;
  std::optional<std::uint8_t> port;  // the port type
  std::string_view port_text;        // as port= gives it, for messages
  std::uint8_t port_number = 0;      // for the serial and parallel types
  std::string_view file;             // the output file name as file= gives it
  bool has_file = false;
};

// What the field readers know of the line besides the value.
struct LineFields {
  ScriptCall& call;
  std::string_view call_token;  // the first token, for messages
  bool sub_from_name = false;   // the call's name gives the sub-function
  std::optional<OpenFields> open = std::nullopt;  // made by the first named field
};

void read_sub(std::string_view value, LineFields& line) {
  if (line.sub_from_name) {
    fail("cannot be given with " + quoted(line.call_token) + ", whose name sets the sub-function");
  }
  line.call.sub_function = word_in(value);
}

void read_int(std::string_view value, LineFields& line) { read_int_items(value, line.call.int_in); }

void read_pts(std::string_view value, LineFields& line) { read_points(value, line.call.pts_in); }

void read_nint(std::string_view value, LineFields& line) { line.call.int_count = count_in(value); }

void read_npts(std::string_view value, LineFields& line) { line.call.pts_count = count_in(value); }

void read_ctl6(std::string_view value, LineFields& line) { line.call.handle = word_in(value); }

// The named fields belong to the open call alone; returns its fields.
OpenFields& open_fields_of(LineFields& line) {
  if (line.call.opcode != kOpcodeOpenWorkstation) {
    fail("only the open call, open_workstation, takes this field");
  }
  if (!line.open) line.open.emplace();
  return *line.open;
}

const ValueName* find_value(std::span<const ValueName> names, std::string_view text) {
  for (const ValueName& entry : names) {
    if (entry.name == text) return &entry;
  }
  return nullptr;
}

// page=NAME, page=INDEX or page=WIDTHxHEIGHT.
void read_page(std::string_view value, LineFields& line) {
  OpenFields& open = open_fields_of(line);
  if (const ValueName* named = find_value(kPageNames, value)) {
    open.page = static_cast<std::uint8_t>(named->word);
    return;
  }
  long index = 0;
  if (read_number(value, index) == NumberForm::kOk) {
    open.page = static_cast<std::uint8_t>(number_in(value, 0, kPageSizes - 1));
    return;
  }
  const std::size_t by = value.find('x');
  if (by == std::string_view::npos || by == 0 || value[0] < '0' || value[0] > '9') {
    fail("unknown page size " + quoted(value) + "; the sizes are " + name_list(kPageNames) +
         ", an index 0 to " + std::to_string(kPageSizes - 1) +
         ", or WIDTHxHEIGHT in hundredths of an inch");
  }
  const auto extent = [&value](std::string_view text, const char* what) {
    long hundredths = 0;
    if (read_number(text, hundredths) != NumberForm::kOk ||
        hundredths < 1 || hundredths > kMaxCustomHundredths) {
      fail("the " + std::string(what) + " in " + quoted(value) +
           " must be a number of hundredths of an inch " + range_text(1, kMaxCustomHundredths));
    }
    return static_cast<std::int16_t>(hundredths);
  };
  open.page_width = extent(value.substr(0, by), "width");
  open.page_height = extent(value.substr(by + 1), "height");
  open.page = kOpenCustomPage;
}

// COMn or LPTn in either case: true with the port's type and number.
bool read_port_device(std::string_view value, std::uint8_t& type, std::uint8_t& number) {
  if (value.size() < 4) return false;
  std::string prefix(value.substr(0, 3));
  for (char& c : prefix) c = static_cast<char>(c & ~0x20);  // ASCII upper case
  unsigned most = 0;
  if (prefix == "COM") {
    type = kPortSerial;
    most = kComPorts;
  } else if (prefix == "LPT") {
    type = kPortParallel;
    most = kLptPorts;
  } else {
    return false;
  }
  long n = 0;
  const std::string_view digits = value.substr(3);
  if (digits[0] < '1' || digits[0] > '9' || read_number(digits, n) != NumberForm::kOk) return false;
  if (n > static_cast<long>(most)) {
    fail(std::string(value) + " is not a port of psdrv; the ports are " + port_choices());
  }
  number = static_cast<std::uint8_t>(n - 1);
  return true;
}

// port=file, port=COMn, port=LPTn, port=interpreter or port=header.
void read_port(std::string_view value, LineFields& line) {
  OpenFields& open = open_fields_of(line);
  open.port_text = value;
  if (const ValueName* named = find_value(kPortNames, value)) {
    open.port = static_cast<std::uint8_t>(named->word);
    return;
  }
  std::uint8_t type = 0;
  if (!read_port_device(value, type, open.port_number)) {
    fail("unknown port " + quoted(value) + "; the ports are " + port_choices());
  }
  open.port = type;
}

// Appends the words of the output file name that file= gives, NAME or
// "NAME", as the driver takes it: 1 to 66 characters without a 0 byte.
void append_file_name(std::string_view value, std::vector<std::int16_t>& words) {
  const std::size_t first = words.size();
  if (!value.empty() && value[0] == '"') {
    WordCursor name(words, value.size());
    const std::size_t end = read_string(value, 0, name);
    if (end != value.size()) fail_at(value.data() + end, "expected the end of the field after the string");
  } else {
    const std::size_t quote = value.find('"');
    if (quote != std::string_view::npos) {
      fail_at(value.data() + quote, "a name with a quote is written as a \"string\"");
    }
    for (char c : value) words.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(c)));
  }
  constexpr std::size_t kMostChars = kOpenNameLastWord - kOpenNameFirstWord + 1;
  const std::size_t chars = words.size() - first;
  if (chars == 0) fail("the output file needs a name");
  if (chars > kMostChars) {
    fail("the name has " + std::to_string(chars) + " characters; the driver takes at most " +
         std::to_string(kMostChars));
  }
  if (std::find(words.begin() + static_cast<std::ptrdiff_t>(first), words.end(), 0) != words.end()) {
    fail("a 0 byte in the name would end it there");
  }
}

// file=NAME or file="NAME": checked now, placed with the other named fields.
void read_file(std::string_view value, LineFields& line) {
  OpenFields& open = open_fields_of(line);
  std::vector<std::int16_t> name;
  append_file_name(value, name);
  open.file = value;
  open.has_file = true;
}

// An attribute default by the name of its value or by its number.
template <std::size_t kField>
void read_attribute(std::string_view value, LineFields& line) {
  constexpr AttributeField field = kAttributeFields[kField];
  OpenFields& open = open_fields_of(line);
  open.attributes |= 1u << kField;
  if (const ValueName* named = find_value(field.values, value)) {
    open.attribute_words[kField] = named->word;
    return;
  }
  long number = 0;
  if (read_number(value, number) == NumberForm::kOk) {
    if (field.min <= field.max) {
      open.attribute_words[kField] = static_cast<std::int16_t>(number_in(value, field.min, field.max));
      return;
    }
    for (const ValueName& named : field.values) {
      if (named.word == number) {
        open.attribute_words[kField] = named.word;
        return;
      }
    }
    fail("the open call takes the " + std::string(field.noun) + " " + value_choices(field) +
         ", not " + std::string(value));
  }
  fail("unknown " + std::string(field.noun) + " " + quoted(value) + " (" + value_choices(field) + ")");
}

struct FieldKind {
  std::string_view name;
  void (*read)(std::string_view value, LineFields& line);
};

constexpr FieldKind kFields[] = {
    {"sub", read_sub},
    {"int", read_int},
    {"pts", read_pts},
    {"nint", read_nint},
    {"npts", read_npts},
    {"ctl6", read_ctl6},
    {"page", read_page},
    {"port", read_port},
    {"file", read_file},
    {kAttributeFields[0].name, read_attribute<0>},
    {kAttributeFields[1].name, read_attribute<1>},
    {kAttributeFields[2].name, read_attribute<2>},
    {kAttributeFields[3].name, read_attribute<3>},
    {kAttributeFields[4].name, read_attribute<4>},
    {kAttributeFields[5].name, read_attribute<5>},
};
static_assert(std::size(kAttributeFields) == 6, "a field kind for every attribute field");
static_assert(std::size(kFields) <= 32, "a bit of the seen mask for every field kind");

// The fields a call may have, for the message about a field that is none.
std::string field_choices() {
  std::string text;
  for (const FieldKind& kind : kFields) {
    if (!text.empty()) text += ' ';
    text += kind.name;
    text += '=';
  }
  return text;
}

// The field token's kind; a fault for a token that is not NAME=VALUE or
// names no field.
std::size_t field_kind(std::string_view token, std::string_view& value) {
  const std::size_t eq = token.find('=');
  if (eq == std::string_view::npos || eq == 0) {
    fail_at(token.data(), "expected a field NAME=VALUE, not " + quoted(token));
  }
  const std::string_view key = token.substr(0, eq);
  value = token.substr(eq + 1);
  for (std::size_t kind = 0; kind < std::size(kFields); ++kind) {
    if (kFields[kind].name == key) return kind;
  }
  fail_at(token.data(), "unknown field " + quoted(key) + " (the fields are " + field_choices() +
                            "; all but the first six belong to open_workstation)");
}

// "int= lists words [0] to [13]", for the named field that would fill one
// of them.
[[noreturn]] void fail_listed(std::string_view field, std::size_t word, std::size_t listed) {
  fail_field(field, "word [" + std::to_string(word) + "] is given by int= too, which lists words [0] to [" +
                        std::to_string(listed - 1) + "]; give each word either in int= or by name");
}

// Places the words of the open call's named fields into int_in, behind the
// words that int= lists, which a named field may not give again. Words that
// neither gives take kOpenStartWords; the page and port word, the port's
// number or file name and the custom page size follow as the fields ask.
void place_open_fields(const OpenFields& open, std::vector<std::int16_t>& words) {
  const std::size_t listed = words.size();
  for (std::size_t i = 0; i < std::size(kAttributeFields); ++i) {
    if ((open.attributes & (1u << i)) != 0 && kAttributeFields[i].word < listed) {
      fail_listed(kAttributeFields[i].name, kAttributeFields[i].word, listed);
    }
  }
  if (open.page && kOpenPageWord < listed) fail_listed("page", kOpenPageWord, listed);
  if (open.port && kOpenPageWord < listed) fail_listed("port", kOpenPageWord, listed);
  if (open.has_file) {
    if (kOpenNameFirstWord < listed) fail_listed("file", kOpenNameFirstWord, listed);
    if (open.port && *open.port != kPortFile) {
      fail_field("file", "a file name needs port=file or no port=, not port=" + escaped(open.port_text));
    }
    const int int_port = listed > kOpenPageWord ? (words[kOpenPageWord] & 0xFF) : int{kPortFile};
    if (int_port != kPortFile) {
      fail_field("file", "a file name needs the port type 0 (a file) in word [11] of int=, not " +
                             std::to_string(int_port));
    }
  }

  if (listed < kOpenPageWord) {
    words.resize(kOpenPageWord);
    std::copy(kOpenStartWords.begin() + static_cast<std::ptrdiff_t>(listed), kOpenStartWords.end(),
              words.begin() + static_cast<std::ptrdiff_t>(listed));
  }
  for (std::size_t i = 0; i < std::size(kAttributeFields); ++i) {
    if ((open.attributes & (1u << i)) != 0) words[kAttributeFields[i].word] = open.attribute_words[i];
  }
  std::uint8_t port = open.has_file ? std::uint8_t{kPortFile} : kOpenHeaderPort;
  if (open.port) port = *open.port;
  if (listed <= kOpenPageWord) {
    const unsigned page = open.page.value_or(kDefaultPageIndex);
    words.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(page << 8 | port)));
  }
  if (open.port && (port == kPortSerial || port == kPortParallel)) words.push_back(open.port_number);
  if (open.has_file) {
    append_file_name(open.file, words);
    words.push_back(0);
  }
  if (open.page == kOpenCustomPage) {
    words.resize(kOpenCustomWidthWord);
    words.push_back(open.page_width);
    words.push_back(open.page_height);
  }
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
    const std::string_view name = kFields[kind].name;
    if ((seen & (1u << kind)) != 0) throw LineError{"given twice", {}, tokens[i].data(), name};
    seen |= 1u << kind;
    try {
      kFields[kind].read(value, line);
    } catch (LineError& fault) {
      if (fault.field.empty()) fault.field = name;
      throw;
    }
  }
  if (line.open) place_open_fields(*line.open, call.int_in);

  // The counts must cover what is listed: a count below it would silently
  // drop words the script asked for.
  const std::size_t listed_words = call.int_in.size();
  const std::size_t listed_points = call.pts_in.size() / 2;
  if (call.int_count && *call.int_count < listed_words) {
    fail_field("nint", std::to_string(*call.int_count) + " is less than the " +
                           std::to_string(listed_words) + " words given");
  }
  if (call.pts_count && *call.pts_count < listed_points) {
    fail_field("npts", std::to_string(*call.pts_count) + " is less than the " +
                           std::to_string(listed_points) + " points listed");
  }
  if (listed_words > static_cast<std::size_t>(kCountMax)) fail_field("int", "more than 65535 words");
  if (listed_points > static_cast<std::size_t>(kCountMax)) fail_field("pts", "more than 65535 points");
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
    error = ScriptError{line_number, describe(fault, line)};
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

}  // namespace psdrv::script
