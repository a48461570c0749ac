// The bytes that an include call (escape 30) copied from its file, found in
// the call's own output as it streams past. The driver frames every copy
// the same way:
//
//     ... yaxfilebegin CR LF %%BeginFile: NAME CR LF
//     <the file's bytes>
//     CR LF %%EndFile CR LF yaxfileend CR LF ...
//
// The first "yaxfilebegin" line with its "%%BeginFile:" line in the call's
// bytes is the driver's own (the prolog, when the call writes it first, has
// no such pair of lines), and so is the last "%%EndFile" line with its
// "yaxfileend": what the driver writes after the copy has none. A file that
// holds such lines itself (a document of this driver, placed as a drawing)
// only adds matches between the two. NAME holds no control character: the
// driver refuses such a name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace psdrv::host {

// Line ends counted as bytes stream past: an LF, or a CR that no LF
// follows (a CR is counted once the byte after it is seen).
struct LineEnds {
  std::uint64_t ends = 0;
  bool after_cr = false;

  void feed(const std::uint8_t* data, std::size_t count);
  // The line of the next byte `next`, counting from 1, given what has
  // been fed before it.
  std::uint64_t line_of(std::uint8_t next) const;
};

// Finds one fixed text in a stream, also across the pieces it comes in.
class StreamMatch {
 public:
  explicit StreamMatch(std::string_view pattern);
  // Takes the next byte; true when it completes the text.
  bool feed(std::uint8_t byte);
  std::size_t length() const { return pattern_.size(); }

 private:
  std::string_view pattern_;
  std::vector<std::size_t> fallback_;  // for each prefix, the longest proper border
  std::size_t matched_ = 0;
};

class IncludedFrame {
 public:
  // start: the position of the call's first byte in its document.
  explicit IncludedFrame(std::uint64_t start);

  // The call's next bytes, in order, at position `at` of its document.
  void feed(std::uint64_t at, const std::uint8_t* data, std::size_t count);

  // Whether the copy's first byte has been seen, and where it is.
  bool copy_found() const { return state_ == State::kInCopy; }
  std::uint64_t copy_first() const { return copy_first_; }
  // Where the copy ends (its last "%%EndFile" so far); empty before one.
  std::optional<std::uint64_t> copy_end() const { return copy_end_; }
  // The file's name as the "%%BeginFile:" line gives it.
  const std::string& name() const { return name_; }
  // The line ends of the copy fed so far, from its first byte.
  const LineEnds& copy_lines() const { return copy_lines_; }
  std::uint64_t start() const { return start_; }

 private:
  enum class State { kSeekingBegin, kName, kNameEnd, kInCopy };

  std::uint64_t start_;
  State state_ = State::kSeekingBegin;
  StreamMatch begin_;
  StreamMatch end_;
  std::string name_;
  std::uint64_t copy_first_ = 0;
  std::optional<std::uint64_t> copy_end_;
  LineEnds copy_lines_;
};

}  // namespace psdrv::host
