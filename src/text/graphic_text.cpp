// Graphic text: a string at a reference point (opcode 8), a string that
// fills a width (justified text), and characters each at its own offset
// (positioned text). Each brings the text state up to date first; the two
// primitives then use their fast procedure when text_setup allows it.
#include <algorithm>

#include "core/driver_state.h"
#include "core/limits.h"
#include "text/escape_text.h"
#include "text/text_handlers.h"
#include "text/text_setup.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

// Justified text keeps two words before its codes.
constexpr int kJustifiedFirstCode = 2;
constexpr std::uint8_t kBlank = 32;

// The codes of the call, as many as int_in holds.
int code_count() { return std::clamp<int>(state.control[kCtlIntInCount], 0, kMaxIntIn); }

// The most a string of count codes takes: four bytes a code, the two
// parentheses and the NUL that escape_text ends with.
std::size_t string_max(int count) { return 4 * static_cast<std::size_t>(count) + 3; }

// "(", the string body of count codes, ")".
char* make_string(char* out, int count, const std::int16_t* codes) {
  *out++ = '(';
  out = escape_text(count, codes, out, 4 * static_cast<std::size_t>(count) + 1);
  *out++ = ')';
  return out;
}

// The procedures and their line ends.
constexpr PsText kGraphic(" gtext\n");
constexpr PsText kJustifiedFast("fjt\n");
constexpr PsText kJustified("jtext\n");
constexpr PsText kPositionedFast("fet\n");
constexpr PsText kPositioned("etext\n");
constexpr std::size_t kTailMax = std::max({kGraphic.length, kJustifiedFast.length, kJustified.length,
                                           kPositionedFast.length, kPositioned.length});

}  // namespace

// Each text is one line, made in one reservation.
static_assert(kPointTextMax + 2 * kNumberTextMax + 4 * kMaxIntIn + 3 + kTailMax <= kReserveMax);

void write_text() {
  text_setup(kTextGraphic);
  const int count = code_count();
  char* out = ps_reserve(kPointTextMax + string_max(count) + kTailMax);
  out = ps_make_point(out, state.pts_in[0].x, state.pts_in[0].y);
  out = make_string(out, count, state.int_in);
  ps_commit(ps_make_text(out, kGraphic));
}

void write_justified_text() {
  const std::int16_t fast = text_setup(kTextJustified);
  const int count = std::max(code_count() - kJustifiedFirstCode, 0);
  const std::int16_t* codes = state.int_in + kJustifiedFirstCode;
  std::int16_t blanks = 0;
  for (int i = 0; i < count; ++i) {
    if ((static_cast<std::uint16_t>(codes[i]) & 0xFFu) == kBlank) ++blanks;
  }
  char* out = ps_reserve(kPointTextMax + 2 * kNumberTextMax + string_max(count) + kTailMax);
  out = ps_make_point(out, state.pts_in[0].x, state.pts_in[0].y);
  out = ps_make_int(out, state.pts_in[1].x);
  out = ps_make_int(out, blanks);
  out = make_string(out, count, codes);
  ps_commit(fast == 1 ? ps_make_text(out, kJustifiedFast) : ps_make_text(out, kJustified));
}

void write_positioned_text() {
  const std::int16_t fast = text_setup(kTextPositioned);
  const int count = code_count();
  // The last character first: the preamble takes the first from the top.
  for (int j = count - 1; j >= 0; --j) {
    char* out = ps_reserve(string_max(1) + kNumberTextMax);
    out = make_string(out, 1, &state.int_in[j]);
    ps_commit(ps_make_int(out, j == 0 ? std::int16_t{0} : state.pts_in[j].x));
  }
  char* out = ps_reserve(kNumberTextMax + kPointTextMax + kTailMax);
  out = ps_make_int(out, static_cast<std::int16_t>(count));
  out = ps_make_point(out, state.pts_in[0].x, state.pts_in[0].y);
  ps_commit(fast == 1 ? ps_make_text(out, kPositionedFast) : ps_make_text(out, kPositioned));
}

}  // namespace psdrv
