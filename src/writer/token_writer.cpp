// Number formatting is our own: no printf, no locale, no exponent. The
// buffers are static and reused, as every caller takes the text at once.
#include "writer/token_writer.h"

#include "core/driver_state.h"
#include "output/out_byte.h"

namespace psdrv {
namespace {

// "-3276.8 " and its NUL are the longest number text.
char number_text[10];
char hex_text[3];

constexpr char kHexDigits[] = "0123456789abcdef";

// Writes magnitude backwards into the bytes before end and returns its first
// byte. With places > 0 a point stands before the last `places` digits, which
// are padded with zeros (5 thousandths: ".005"); a zero whole part is left
// out (".5").
char* decimal_backwards(char* end, std::uint32_t magnitude, int places) {
  char* p = end;
  for (int i = 0; i < places; ++i) {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  if (places > 0) *--p = '.';
  if (magnitude != 0 || places == 0) {
    do {
      *--p = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
  }
  return p;
}

std::uint32_t magnitude_of(std::int16_t value) {
  return value < 0 ? static_cast<std::uint32_t>(-static_cast<std::int32_t>(value))
                   : static_cast<std::uint32_t>(value);
}

}  // namespace

void ps_put_char(std::uint8_t c) { out_byte(c); }

void ps_put_string(const char* s) {
  for (; *s != '\0'; ++s) {
    if (*s == '\n') out_byte('\r');
    out_byte(static_cast<std::uint8_t>(*s));
  }
}

const char* ps_format_number(std::int16_t value, int places) {
  char* end = number_text + sizeof number_text - 1;
  *end = '\0';
  *--end = ' ';
  if (value == 0) {
    *--end = '0';
    return end;
  }
  std::uint32_t magnitude = magnitude_of(value);
  if (places == 1 && magnitude % 10 == 0) {
    magnitude /= 10;
    places = 0;
  }
  char* p = decimal_backwards(end, magnitude, places == 1 ? 1 : 0);
  if (value < 0) *--p = '-';
  return p;
}

void ps_put_int(std::int16_t value) { ps_put_string(ps_format_number(value, 0)); }

void ps_put_tenths(std::int16_t value) { ps_put_string(ps_format_number(value, 1)); }

void ps_put_fraction(std::int16_t value) {
  if (value == 1000) {
    ps_put_string("1 ");
    return;
  }
  if (value == 0) {
    ps_put_string("0 ");
    return;
  }
  // Values outside 0..1000 (direct colours as the application gave them) are
  // written as the same kind of decimal, sign and whole part included; the
  // interpreter clamps colour levels itself.
  std::uint32_t magnitude = magnitude_of(value);
  int places = 3;
  while (places > 0 && magnitude % 10 == 0) {  // drop trailing zeros of the fraction
    magnitude /= 10;
    --places;
  }
  char text[12];
  char* end = text + sizeof text - 1;
  *end = '\0';
  *--end = ' ';
  char* p = decimal_backwards(end, magnitude, places);
  if (value < 0) *--p = '-';
  for (; *p != '\0'; ++p) ps_put_char(static_cast<std::uint8_t>(*p));
}

void ps_put_hex_byte(std::uint8_t b) {
  hex_text[0] = kHexDigits[b >> 4];
  hex_text[1] = kHexDigits[b & 0x0F];
  hex_text[2] = '\0';
  ps_put_char(static_cast<std::uint8_t>(hex_text[0]));
  ps_put_char(static_cast<std::uint8_t>(hex_text[1]));
}

void ps_put_point(std::int16_t x, std::int16_t y) {
  ps_put_int(x);
  ps_put_int(static_cast<std::int16_t>(state.page_max_y - y));
}

}  // namespace psdrv
