// The progress of a long run, on a terminal: one line on standard error,
// "psdrv: 12000 of 50000 calls, 40 pages", drawn once the calls have taken
// about a second and redrawn a few times a second, and taken off the
// terminal at the end, so that nothing of it stays. A run without a terminal
// shows none.
//
// Every other message of the run goes through a ProgressGuard, which takes
// the line off the terminal before the message reaches it; the line comes
// back with the next redraw.
#pragma once

#include <chrono>
#include <functional>
#include <ostream>
#include <streambuf>

namespace psdrv::host {

class ProgressLine {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // A run shows nothing in its first second.
  static constexpr std::chrono::milliseconds kQuietStart{1000};
  // The least time between two drawings of the line.
  static constexpr std::chrono::milliseconds kRedraw{100};

  // terminal: where the line is drawn.
  explicit ProgressLine(std::ostream& terminal, Clock clock = std::chrono::steady_clock::now);
  ~ProgressLine() { clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // The calls begin now: total_calls is what the first reading counted;
  // shown: whether the line goes to a terminal at all.
  void start(bool shown, int total_calls);
  // After each call: the calls made so far and the pages shown.
  void update(int calls, int pages);
  // Whether the line is drawn at all, so that a run without it does not
  // count its pages after every call.
  bool shown() const { return shown_; }
  // Takes the line off the terminal, when it is there.
  void clear();

 private:
  std::ostream& terminal_;
  Clock clock_;
  bool shown_ = false;
  int total_calls_ = 0;
  std::chrono::steady_clock::time_point start_{};
  std::chrono::steady_clock::time_point drawn_at_{};
  bool on_terminal_ = false;
};

// A stream buffer that hands every byte to another stream, taking the
// progress line off the terminal first.
class ProgressGuard final : public std::streambuf {
 public:
  ProgressGuard(std::ostream& out, ProgressLine& progress) : out_(out), progress_(progress) {}

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  std::ostream& out_;
  ProgressLine& progress_;
};

}  // namespace psdrv::host
