#include "call_script_writer.h"

#include <cstddef>
#include <vector>

#include "call_names.h"

namespace psdrv::script {
namespace {

// Words are written as a string only where they look like text: a run of
// at least four printable characters with a letter among them, such as a
// file name or a line of text. Shorter runs and runs of digits and signs,
// such as intensities 50,50,50, stay numbers. Either form reads back as the
// same words.
constexpr std::size_t kMinStringRun = 4;

bool printable(std::int16_t word) { return word >= 0x20 && word <= 0x7E; }

bool letter(std::int16_t word) {
  return (word >= 'A' && word <= 'Z') || (word >= 'a' && word <= 'z');
}

bool looks_like_text(const std::vector<std::int16_t>& words, std::size_t from, std::size_t to) {
  if (to - from < kMinStringRun) return false;
  for (std::size_t i = from; i < to; ++i) {
    if (letter(words[i])) return true;
  }
  return false;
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
                   std::size_t to) {
  line += '"';
  for (std::size_t i = from; i < to; ++i) {
    const char c = static_cast<char>(words[i]);
    if (c == '"' || c == '\\') line += '\\';
    line += c;
  }
  line += '"';
}

// int=ITEMS: numbers, with the longer runs of characters as strings.
void append_int_items(std::string& line, const std::vector<std::int16_t>& words) {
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
      append_string(line, words, i, end);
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
    append_int_items(line, call.int_in);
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
