/*
 * Draws a status line in place and erases it before other messages. The classes meet in
 * on_terminal_: update sets it, clear resets it, and the guard calls clear before passing text on.
 * Until start is called, update draws nothing.
 */
#include "progress_line.h"

#include <string>
#include <utility>

namespace psdrv::host {
namespace {

// Back to the start of the line, and the rest of it erased.
constexpr char kEraseLine[] = "\r\x1b[K";

}  // namespace

ProgressLine::ProgressLine(std::ostream& terminal, Clock clock)
    : terminal_(terminal), clock_(std::move(clock)) {}

void ProgressLine::start(bool shown, int total_calls) {
  shown_ = shown;
  total_calls_ = total_calls;
  start_ = clock_();
}

void ProgressLine::update(int calls, int pages) {
  if (!shown_) return;
  const auto now = clock_();
  if (now - start_ < kQuietStart) return;
  // The interval counts only while the line is up, so after a clear the next update redraws it.
  if (on_terminal_ && now - drawn_at_ < kRedraw) return;
  drawn_at_ = now;
  std::string line = kEraseLine;
  line += "psdrv: " + std::to_string(calls) + " of " + std::to_string(total_calls_) + " calls, " +
          std::to_string(pages) + (pages == 1 ? " page" : " pages");
  terminal_ << line << std::flush;
  on_terminal_ = true;
}

void ProgressLine::clear() {
  if (!on_terminal_) return;
  terminal_ << kEraseLine << std::flush;
  on_terminal_ = false;
}

ProgressGuard::int_type ProgressGuard::overflow(int_type c) {
  // An eof carries no character: nothing is written, and not_eof reports success.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  progress_.clear();
  out_.put(traits_type::to_char_type(c));
  return out_ ? c : traits_type::eof();
}

std::streamsize ProgressGuard::xsputn(const char* text, std::streamsize count) {
  progress_.clear();
  out_.write(text, count);
  return out_ ? count : 0;
}

// Flushing adds no text, so the progress line may stay.
int ProgressGuard::sync() {
  out_.flush();
  return out_ ? 0 : -1;
}

}  // namespace psdrv::host
