// The line attributes: type, width, colour, end decorations and the user line
// style. Type, width and the user dash go to the printer at once, and only
// when they change what it was last told, which line_type and line_width
// remember across pages.
#include <cstdint>
#include <cstring>

#include "core/driver_state.h"
#include "graphics/attribute_common.h"
#include "graphics/attributes.h"
#include "graphics/line_dash.h"
#include "writer/int_math.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

constexpr std::int16_t kLastLineEnd = kLineEndRound;

// The user line style: 16 bits, bit 15 first, each worth 4 device units.
constexpr unsigned kFirstDashBit = 0x8000u;
constexpr int kDashUnitsPerBit = 4;

void write_dash(const char* dash) {
  ps_put_string(dash);
  ps_put_string("0 setdash\n");
}

// Appends text to user_dash at *length, as far as the buffer holds it.
void append_dash(std::size_t* length, const char* text, std::size_t count) {
  const std::size_t room = kUserDashSize - 1 - *length;
  if (count > room) count = room;
  std::memcpy(state.user_dash + *length, text, count);
  *length += count;
  state.user_dash[*length] = '\0';
}

// Appends the length of a run in device units; with_blank keeps the blank the
// number formatter ends every number with.
void append_run(std::size_t* length, int run, bool with_blank) {
  const char* number = ps_format_number(static_cast<std::int16_t>(run * kDashUnitsPerBit), 0);
  const std::size_t count = std::strlen(number) - (with_blank ? 0 : 1);
  append_dash(length, number, count);
}

// Builds the dash array of a 16-bit pattern: the lengths of all its runs of
// equal bits, starting with a run of 1-bits that may be empty. PostScript
// reads a dash array as on, off, on, off ... and repeats it; a list of odd
// length would come back with on and off swapped, so it gets a closing gap
// of 0, and the text draws exactly the 16 bits, repeated ("[64 0]" for
// 0xFFFF, a solid line).
void build_user_dash(std::uint16_t pattern) {
  std::size_t length = 0;
  append_dash(&length, "[", 1);
  unsigned expected = 1;
  int run = 0;
  for (unsigned mask = kFirstDashBit; mask != 0; mask >>= 1) {
    const unsigned bit = (pattern & mask) != 0 ? 1u : 0u;
    if (bit != expected) {
      append_run(&length, run, true);
      run = 0;
      expected ^= 1u;
    }
    ++run;
  }
  // An odd count of runs, the last one drawn, needs a closing gap: the
  // runs alternate from a drawn one, so the last is drawn when expected is
  // back at 1.
  const bool closing_gap = expected == 1u;
  append_run(&length, run, closing_gap);
  if (closing_gap) append_dash(&length, "0", 1);
  append_dash(&length, "]", 1);
}

}  // namespace

void set_line_type() {
  const std::int16_t type = pick_in_range(state.int_in[0], 1, kLineTypes, 1);
  if (type != state.line_type) {
    state.line_type = type;
    write_dash(line_dash_text(type));
  }
  reply_word(type);
}

void set_line_width() {
  const std::int16_t x = state.pts_in[0].x;
  const std::int16_t width = x < 1 ? std::int16_t{1} : x;
  if (width != state.line_width) {
    // The printer is only ever given odd widths: an even request is drawn
    // one unit thinner.
    state.line_width = (width % 2 == 0) ? static_cast<std::int16_t>(width - 1) : width;
    ps_put_int(state.line_width);
    ps_put_string("setlinewidth\n");
  }
  // The reply is the width accepted, not the odd width written.
  state.pts_out[0] = Point{width, 0};
  state.control[kCtlPtsOutCount] = 1;
}

void set_line_colour() {
  state.line_colour_sel = checked_colour_index(state.int_in[0]);
  reply_word(state.line_colour_sel);
}

void set_line_ends() {
  state.line_begin_style = pick_in_range(state.int_in[0], kLineEndSquare, kLastLineEnd, kLineEndSquare);
  state.line_end_style = pick_in_range(state.int_in[1], kLineEndSquare, kLastLineEnd, kLineEndSquare);
}

void set_user_line_style() {
  build_user_dash(static_cast<std::uint16_t>(state.int_in[0]));
  // The current line type is not compared here: a new user dash while type 7
  // is in force replaces the printer's dash at once.
  if (state.line_type == kUserLineType) write_dash(state.user_dash);
}

}  // namespace psdrv
