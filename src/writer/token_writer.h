// The PostScript token writer. Every byte of driver text passes through it on
// its way to the output channel, a token at a time (out_bytes, or straight
// into the output buffer's room): numbers end in one blank, line feeds leave
// as CR LF, and nothing here ever fails or writes an exponent.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/call_arrays.h"

namespace psdrv {

// The byte, unchanged.
void ps_put_char(std::uint8_t c);
// Each byte of s; a line feed is preceded by a carriage return.
void ps_put_string(const char* s);
// The text of a number: places 0 for an integer, 1 for tenths (a whole
// number of tenths is written without a point). Ends in a blank. The text
// stays valid until the next call.
const char* ps_format_number(std::int16_t value, int places);
void ps_put_int(std::int16_t value);
void ps_put_tenths(std::int16_t value);
// Thousandths as a short decimal and a blank: 500 is ".5 ", 1000 is "1 ".
void ps_put_fraction(std::int16_t value);
// Two lower-case hexadecimal digits, no blank.
void ps_put_hex_byte(std::uint8_t b);
// ps_put_hex_byte of each byte XOR flip: flip 0 writes the bytes as they
// are, FFh complemented.
void ps_put_hex_bytes(const std::uint8_t* data, std::size_t count, std::uint8_t flip);
// ps_put_hex_byte of b, count times.
void ps_put_hex_run(std::uint8_t b, std::size_t count);
// One upper-case hexadecimal digit for the low four bits of each value.
void ps_put_upper_hex_digits(const std::uint8_t* nibbles, std::size_t count);
// x, then y flipped against page_max_y.
void ps_put_point(std::int16_t x, std::int16_t y);
// ps_put_point of each of count points, the last first: from
// points[count - 1] down to points[0].
void ps_put_points_backwards(const Point* points, std::size_t count);

}  // namespace psdrv
