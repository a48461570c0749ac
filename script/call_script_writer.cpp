#include "call_script_writer.h"

#include <cstddef>
#include <vector>

#include "call_names.h"
#include "code_page_437.h"
#include "quoted_text.h"

namespace psdrv::script {
namespace {

// Words are written as a string only where they look like text: a run of
// at least four characters of the driver's character set, printable ASCII
// or code page 437 from 80h on, with a letter among them and no more codes
// from 80h on than ASCII ones, such as a file name or a line of text.
// Shorter runs, runs of digits and signs, such as intensities 50,50,50, and
// runs of mostly high codes, such as 200,210,220,65, stay numbers. Either
// form reads back as the same words. In the strings of the text calls,
// whose characters the reader takes as UTF-8 into code page 437, the codes
// from 80h on are written as their UTF-8 (FFh, a blank that does not show,
// as \xff); in the other strings, whose bytes the reader keeps, as \xHH.
constexpr std::size_t kMinStringRun = 4;

bool ascii_printable(std::int16_t word) { return word >= 0x20 && word <= 0x7E; }
bool high_code(std::int16_t word) { return word >= 0x80 && word <= 0xFF; }
bool printable(std::int16_t word) { return ascii_printable(word) || high_code(word); }

bool letter(std::int16_t word) {
  return (word >= 'A' && word <= 'Z') || (word >= 'a' && word <= 'z');
}

bool looks_like_text(const std::vector<std::int16_t>& words, std::size_t from, std::size_t to) {
  if (to - from < kMinStringRun) return false;
  bool has_letter = false;
  std::size_t high = 0;
  for (std::size_t i = from; i < to; ++i) {
    has_letter = has_letter || letter(words[i]);
    if (high_code(words[i])) ++high;
  }
  return has_letter && 2 * high <= to - from;
}

// The name of the call, and whether that name already gives the sub-function.
std::string call_token(const ScriptCall& call, bool& name_gives_sub) {
  name_gives_sub = false;
  const CallName* plain = nullptr;
  for (const CallName& entry : call_names()) {
    if (entry.opcode != call.opcode) continue;
    if (!entry.has_sub_function) {
      plain = &entry;
    } else if (entry.sub_function == call.sub_function) {
      name_gives_sub = true;
      return std::string(entry.name);
    }
  }
  return plain != nullptr ? std::string(plain->name) : std::to_string(call.opcode);
}

void append_words(std::string& line, const std::vector<std::int16_t>& words, std::size_t from,
                  std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    if (i != from) line += ',';
    line += std::to_string(words[i]);
  }
}

void append_string(std::string& line, const std::vector<std::int16_t>& words, std::size_t from,
                   std::size_t to, bool as_text) {
  line += '"';
  for (std::size_t i = from; i < to; ++i) {
    if (high_code(words[i]) && (!as_text || words[i] == 0xFF)) {
      line += escaped(std::string(1, static_cast<char>(words[i])));  // \xHH
    } else if (high_code(words[i])) {
      append_code_page_437(static_cast<std::uint8_t>(words[i]), line);
    } else {
      const char c = static_cast<char>(words[i]);
      if (c == '"' || c == '\\') line += '\\';
      line += c;
    }
  }
  line += '"';
}

// int=ITEMS: numbers, with the longer runs of characters as strings.
void append_int_items(std::string& line, const std::vector<std::int16_t>& words, bool as_text) {
  std::size_t i = 0;
  bool first = true;
  while (i < words.size()) {
    std::size_t run_end = i;
    while (run_end < words.size() && printable(words[run_end])) ++run_end;
    const bool as_string = looks_like_text(words, i, run_end);
    const std::size_t end = as_string ? run_end : (run_end == i ? i + 1 : run_end);
    if (!first) line += ',';
    first = false;
    if (as_string) {
      append_string(line, words, i, end, as_text);
    } else {
      append_words(line, words, i, end);
    }
    i = end;
  }
}

}  // namespace

std::string format_script_line(const ScriptCall& call) {
  bool name_gives_sub = false;
  std::string line = call_token(call, name_gives_sub);
  if (!name_gives_sub && call.sub_function != 0) {
    line += " sub=" + std::to_string(call.sub_function);
  }
  if (!call.int_in.empty()) {
    line += " int=";
    append_int_items(line, call.int_in, strings_are_text(call.opcode, call.sub_function));
  }
  if (!call.pts_in.empty()) {
    line += " pts=";
    append_words(line, call.pts_in, 0, call.pts_in.size());
  }
  if (call.int_count) line += " nint=" + std::to_string(*call.int_count);
  if (call.pts_count) line += " npts=" + std::to_string(*call.pts_count);
  if (call.handle) line += " ctl6=" + std::to_string(*call.handle);
  return line;
}

}  // namespace psdrv::script
