#include "recording_notes.h"

#include <utility>

namespace psdrv::script {

std::string shell_quoted(std::string_view text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += '\'';
  return out;
}

std::string option_note(std::string_view option) {
  std::string line(kOptionNote);
  line += option;
  return line;
}

std::optional<NotedOption> read_noted_option(std::string_view text) {
  const std::size_t blank = text.find(' ');
  NotedOption option;
  option.name = std::string(text.substr(0, blank));
  if (option.name.size() < 3 || !option.name.starts_with("--")) return std::nullopt;
  if (blank == std::string_view::npos) return option;

  // One shell word: bare characters, '...' taken as they are, and a
  // backslash that takes the character after it; a blank outside quotes
  // would start a second word.
  const std::string_view word = text.substr(blank + 1);
  std::string value;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    if (c == '\'') {
      const std::size_t close = word.find('\'', i + 1);
      if (close == std::string_view::npos) return std::nullopt;
      value += word.substr(i + 1, close - i - 1);
      i = close;
    } else if (c == '\\') {
      if (i + 1 == word.size()) return std::nullopt;
      value += word[++i];
    } else if (c == ' ' || c == '\t' || c == '"') {
      return std::nullopt;
    } else {
      value += c;
    }
  }
  option.value = std::move(value);
  return option;
}

}  // namespace psdrv::script
