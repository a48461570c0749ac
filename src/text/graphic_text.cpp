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

int code_count() { return state.control[kCtlIntInCount]; }

void put_string(const char* body) {
  ps_put_string("(");
  ps_put_string(body);
  ps_put_string(")");
}

}  // namespace

void write_text() {
  text_setup(kTextGraphic);
  char body[kTextScratchSize];
  escape_text(code_count(), state.int_in, body, sizeof body);
  ps_put_point(state.pts_in[0].x, state.pts_in[0].y);
  put_string(body);
  ps_put_string(" gtext\n");
}

void write_justified_text() {
  const std::int16_t fast = text_setup(kTextJustified);
  const int count = std::max(code_count() - kJustifiedFirstCode, 0);
  const std::int16_t* codes = state.int_in + kJustifiedFirstCode;
  std::int16_t blanks = 0;
  for (int i = 0; i < count; ++i) {
    if ((static_cast<std::uint16_t>(codes[i]) & 0xFFu) == kBlank) ++blanks;
  }
  char body[kTextScratchSize];
  escape_text(count, codes, body, sizeof body);
  ps_put_point(state.pts_in[0].x, state.pts_in[0].y);
  ps_put_int(state.pts_in[1].x);
  ps_put_int(blanks);
  put_string(body);
  ps_put_string(fast == 1 ? "fjt\n" : "jtext\n");
}

void write_positioned_text() {
  const std::int16_t fast = text_setup(kTextPositioned);
  const int count = code_count();
  // The last character first: the preamble takes the first from the top.
  for (int j = count - 1; j >= 0; --j) {
    char body[kCharScratchSize];
    escape_text(1, &state.int_in[j], body, sizeof body);
    put_string(body);
    ps_put_int(j == 0 ? std::int16_t{0} : state.pts_in[j].x);
  }
  ps_put_int(static_cast<std::int16_t>(count));
  ps_put_point(state.pts_in[0].x, state.pts_in[0].y);
  ps_put_string(fast == 1 ? "fet\n" : "etext\n");
}

}  // namespace psdrv
