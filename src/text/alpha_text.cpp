// Alpha text: a line printer on the page. The printer keeps the position
// in the preamble's ah and av; the driver writes runs of printable
// characters as strings for atext, moves the position with CR and LF,
// counts the lines and ends the page when they run out. While a call runs,
// the alpha attributes stand in for the graphic text attributes, which come
// back at its end.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/driver_state.h"
#include "core/limits.h"
#include "document/page_framing.h"
#include "text/alpha_text.h"
#include "text/escape_text.h"
#include "text/text_handlers.h"
#include "text/text_setup.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

enum AlphaControl : std::int16_t { kTab = 9, kLineFeed = 10, kFormFeed = 12, kReturn = 13, kCommand = 18 };
constexpr std::int16_t kFirstPrintable = 32;
constexpr std::int16_t kLastByte = 255;

struct SavedTextAttributes {
  std::int16_t effects, font, size_x, size_y, size_mode, rotation, halign, valign;
};

SavedTextAttributes save_text_attributes() {
  return {state.text_effects,   state.text_font,     state.text_size_x, state.text_size_y,
          state.text_size_mode, state.text_rotation, state.text_halign, state.text_valign};
}

void restore_text_attributes(const SavedTextAttributes& saved) {
  state.text_effects = saved.effects;
  state.text_font = saved.font;
  state.text_size_x = saved.size_x;
  state.text_size_y = saved.size_y;
  state.text_size_mode = saved.size_mode;
  state.text_rotation = saved.rotation;
  state.text_halign = saved.halign;
  state.text_valign = saved.valign;
}

std::int16_t to_int16(int value) {
  return static_cast<std::int16_t>(std::clamp<int>(value, std::numeric_limits<std::int16_t>::min(),
                                                   std::numeric_limits<std::int16_t>::max()));
}

// The string body of printable characters not yet written.
class AlphaRun {
 public:
  bool empty() const { return end_ == body_; }
  bool full() const { return static_cast<std::size_t>(end_ - body_) >= kAlphaRunFlush; }
  // Appends the printable codes from codes[from] on (a tab as a blank) up
  // to a control code, the end of the call or a full run; returns the index
  // of the first code not taken. Nothing here writes to the printer, so the
  // position cannot move within the codes taken.
  int append_printable(const std::int16_t* codes, int from, int count) {
    char* out = end_;  // kept apart from end_, which the bytes written could alias
    const char* const flush_at = body_ + kAlphaRunFlush;
    int i = from;
    while (i < count && out < flush_at) {
      // The plain characters of the next eight at once while eight more fit
      // the run, and the code behind them on its own.
      if (i + kPlainGroup <= count && out + kPlainGroup <= flush_at) {
        const int run = append_plain_run(out, codes + i);
        i += run;
        if (run == kPlainGroup) continue;
      }
      std::int16_t c = codes[i];
      if (c == kTab) c = kFirstPrintable;
      if (c < kFirstPrintable) {
        end_ = out;
        return i;
      }
      // Codes from 127 on as their own octal value, whatever the font: a
      // byte's from the table of re-encoded fonts, a larger word's made.
      out = c > kLastByte ? append_octal_escape(out, c)
                          : append_escaped_code(out, static_cast<std::uint8_t>(c), true);
      ++i;
    }
    end_ = out;
    return i;
  }
  // Writes the run as one atext call; the page is then marked.
  void flush() {
    if (empty()) return;
    text_setup(kTextAlpha);
    // The body is printable ASCII: no line feed for the writer to turn.
    static constexpr PsText kTail(") atext\n");
    const auto length = static_cast<std::size_t>(end_ - body_);
    char* out = ps_reserve(1 + kAlphaRunSize + kTail.length);
    *out++ = '(';
    std::memcpy(out, body_, length);
    ps_commit(ps_make_text(out + length, kTail));
    state.page_marked = 1;
    end_ = body_;
  }

 private:
  // Only the bytes before end_ are ever read: left unset, not cleared on
  // every call.
  char body_[kAlphaRunSize];
  char* end_ = body_;
};

// The start of a page's alpha text: the position at the top line, and the
// lines the page holds.
void put_page_top() {
  const int height = state.page_max_y + 1;
  state.alpha_lines_left = to_int16(height / kAlphaLineHeight);
  ps_put_string("/ah 0 def /av ");
  ps_put_int(to_int16(height - kAlphaLineHeight));
  ps_put_string("def\n");
  state.alpha_top = 0;
}

void line_feed() {
  ps_put_text(PsText("LF\n"));
  state.alpha_lines_left = to_int16(state.alpha_lines_left - 1);
  if (state.alpha_lines_left <= 0) end_page();
}

}  // namespace

void write_alpha_text() {
  const SavedTextAttributes saved = save_text_attributes();
  use_alpha_attributes();
  AlphaRun run;
  const int count = state.control[kCtlIntInCount];
  for (int i = 0; i < count; ++i) {
    if (state.alpha_top == 1) put_page_top();
    const std::int16_t c = state.int_in[i];
    if (c == kTab || c >= kFirstPrintable) {
      i = run.append_printable(state.int_in, i, count) - 1;
      if (run.full()) run.flush();
      continue;
    }
    run.flush();
    switch (c) {
      case kLineFeed: line_feed(); break;
      case kFormFeed: end_page(); break;
      case kReturn: ps_put_text(PsText("CR ")); break;
      case kCommand:
        // The command character is the next word; a code 18 at the end of
        // the call has none.
        if (i + 1 < count) apply_alpha_command(state.int_in[++i]);
        break;
      default: break;  // other control codes are dropped
    }
  }
  run.flush();
  restore_text_attributes(saved);
}

void alpha_skip_window() {
  const int lines = std::abs(state.pts_in[0].y - state.pts_in[1].y) / kAlphaLineHeight + 1;
  const int left = state.alpha_lines_left - lines;
  state.alpha_lines_left = to_int16(left);
  if (left <= 0) {
    end_page();
    return;
  }
  const int shift = kAlphaLineHeight * lines;
  ps_put_int(0);
  ps_put_int(to_int16(-shift));
  ps_put_string("translate /ah 0 def initclip\n");
  state.alpha_window_shift = to_int16(state.alpha_window_shift + shift);
}

}  // namespace psdrv
