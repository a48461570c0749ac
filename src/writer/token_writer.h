// The PostScript token writer. Every byte of driver text passes through it on
// its way to the output channel, a token at a time (out_bytes, or straight
// into the output buffer's room): numbers end in one blank, line feeds leave
// as CR LF, and nothing here ever fails or writes an exponent.
//
// A caller that writes a whole line of tokens at once reserves room for it
// (ps_reserve), makes the tokens there with the ps_make_* functions, which
// write exactly what the ps_put_* of the same name would send, and hands the
// line over with ps_commit: one reservation instead of a call of the output
// channel for every token.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/call_arrays.h"

namespace psdrv {

// The byte, unchanged.
void ps_put_char(std::uint8_t c);
// The bytes, unchanged, as ps_put_char of each: contents copied from files.
void ps_put_bytes(const std::uint8_t* bytes, std::size_t count);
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

// The most a reservation holds: the size of the output buffer.
inline constexpr std::size_t kReserveMax = 1024;
// The most ps_put_int, ps_put_tenths or ps_make_int writes ("-3276.8 " and
// the bytes its digit group may store past a shorter number), and
// ps_make_point.
inline constexpr std::size_t kNumberTextMax = 9;
inline constexpr std::size_t kPointTextMax = 2 * kNumberTextMax;

// Room for a text of at most size bytes (size at most kReserveMax): in the
// output buffer when it has that much room, else in a buffer of the writer.
// The text made there from the returned start leaves with ps_commit(end)
// exactly as ps_put_* calls of the same bytes would send it. No other
// writer operation may run between the two.
char* ps_reserve(std::size_t size);
void ps_commit(const char* end);

// The texts of ps_put_int and ps_put_point, made at out; each returns the
// end of its text.
char* ps_make_int(char* out, std::int16_t value);
char* ps_make_point(char* out, std::int16_t x, std::int16_t y);

// A text of at most max_size bytes made by make(out), which returns its
// end, in one reservation: a line of tokens in a single step.
template <std::size_t max_size, typename Make>
void ps_put_made(Make make) {
  static_assert(max_size <= kReserveMax);
  ps_commit(make(ps_reserve(max_size)));
}

// The text of ps_put_string, made at out: at most twice the length of s.
// Returns its end. Also made when the program is compiled, for PsText.
constexpr char* ps_make_string(char* out, const char* s) {
  for (; *s != '\0'; ++s) {
    if (*s == '\n') *out++ = '\r';
    *out++ = *s;
  }
  return out;
}

// A literal text with its line feeds turned into CR LF when the program is
// compiled, for the texts written with every call: each then costs a copy
// of a known length. PsText("def\n") holds the four bytes "def" CR LF.
template <std::size_t N>
struct PsText {
  char bytes[2 * N]{};
  std::size_t length = 0;
  consteval PsText(const char (&text)[N]) {
    length = static_cast<std::size_t>(ps_make_string(bytes, text) - bytes);
  }
};

// The bytes of text at out; returns their end.
template <std::size_t N>
inline char* ps_make_text(char* out, const PsText<N>& text) {
  std::memcpy(out, text.bytes, text.length);
  return out + text.length;
}

// ps_put_string of the literal, in one reservation.
template <std::size_t N>
inline void ps_put_text(const PsText<N>& text) {
  ps_commit(ps_make_text(ps_reserve(text.length), text));
}

}  // namespace psdrv
