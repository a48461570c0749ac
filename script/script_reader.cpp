// Reading a whole script: in large blocks from a stream, one line at a
// time, or from text in memory; each line goes through ScriptLineReader.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "call_script.h"

namespace psdrv::script {
namespace {

// The script is read in blocks of this size.
constexpr std::size_t kScriptBlock = 1 << 16;

// Out of the way of the lines that hold calls.
[[gnu::cold, gnu::noinline]] void keep_note(std::vector<OptionNote>& notes, int line_number,
                                            std::string_view line, bool before_calls) {
  notes.push_back({line_number, std::string(line.substr(kOptionNote.size())), before_calls});
}

}  // namespace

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
    const bool made = check_only_ ? lines_.check(line, line_number_, call, error_)
                                  : lines_.read(line, line_number_, call, error_);
    if (made) {
      ++calls_;
      return true;
    }
    if (error_) return false;
    if (notes_ != nullptr && line.starts_with(kOptionNote)) {
      keep_note(*notes_, line_number_, line, calls_ == 0);
    }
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

std::optional<std::string> read_script_line(std::string_view text, ScriptCall& call) {
  if (text.find('\n') != std::string_view::npos) {
    return std::string("one line is one call: the text holds a line feed");
  }
  ScriptLineReader reader;
  std::optional<ScriptError> error;
  if (reader.read(text, 1, call, error)) return std::nullopt;
  if (error) return std::move(error->message);
  return std::string("the line holds no call");
}

std::string format_script_error(std::string_view source_name, const ScriptError& error) {
  std::string text(source_name);
  text += ':';
  text += std::to_string(error.line);
  text += ": ";
  text += error.message;
  return text;
}

}  // namespace psdrv::script
