#include "included_frame.h"

#include "core/limits.h"

namespace psdrv::host {
namespace {

// The driver's lines around a copy, as they leave it (every LF of driver
// text as CR LF).
constexpr std::string_view kCopyBegins = "yaxfilebegin\r\n%%BeginFile: ";
constexpr std::string_view kCopyEnds = "\r\n%%EndFile\r\nyaxfileend\r\n";

// The longest name a "%%BeginFile:" line holds: the driver's longest.
constexpr std::size_t kMaxName = kIncludeNameChars;

}  // namespace

void LineEnds::feed(const std::uint8_t* data, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t byte = data[i];
    // A CR is counted with the byte after it, so that a CR LF is one line end.
    if (byte == '\n' || after_cr) ++ends;
    after_cr = byte == '\r';
  }
}

std::uint64_t LineEnds::line_of(std::uint8_t next) const {
  return ends + 1 + (after_cr && next != '\n' ? 1 : 0);
}

StreamMatch::StreamMatch(std::string_view pattern) : pattern_(pattern), fallback_(pattern.size(), 0) {
  for (std::size_t i = 1, border = 0; i < pattern_.size(); ++i) {
    while (border > 0 && pattern_[i] != pattern_[border]) border = fallback_[border - 1];
    if (pattern_[i] == pattern_[border]) ++border;
    fallback_[i] = border;
  }
}

bool StreamMatch::feed(std::uint8_t byte) {
  const char c = static_cast<char>(byte);
  while (matched_ > 0 && pattern_[matched_] != c) matched_ = fallback_[matched_ - 1];
  if (pattern_[matched_] == c) ++matched_;
  if (matched_ < pattern_.size()) return false;
  matched_ = fallback_[matched_ - 1];
  return true;
}

IncludedFrame::IncludedFrame(std::uint64_t start)
    : start_(start), begin_(kCopyBegins), end_(kCopyEnds) {}

void IncludedFrame::feed(std::uint64_t at, const std::uint8_t* data, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t byte = data[i];
    switch (state_) {
      case State::kSeekingBegin:
        if (begin_.feed(byte)) state_ = State::kName;
        break;
      case State::kName:
        if (byte == '\r' || byte == '\n') {
          state_ = byte == '\n' ? State::kInCopy : State::kNameEnd;
        } else if (name_.size() < kMaxName) {
          name_ += static_cast<char>(byte);
        }
        if (state_ == State::kInCopy) copy_first_ = at + i + 1;
        break;
      case State::kNameEnd:
        if (byte == '\n') {
          state_ = State::kInCopy;
          copy_first_ = at + i + 1;
        }
        break;
      case State::kInCopy:
        copy_lines_.feed(&byte, 1);
        // The match's first byte is the copy's end.
        if (end_.feed(byte)) copy_end_ = at + i + 1 - end_.length();
        break;
    }
  }
}

}  // namespace psdrv::host
