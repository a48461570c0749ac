// Number formatting is our own: no printf, no locale, no exponent. Digits
// are written two at a time from a table of the pairs 00 to 99, and every
// token leaves in one out_bytes call, so that the buffered ports append it
// whole. The buffers are static and reused, as every caller takes the text
// at once.
#include "writer/token_writer.h"

#include <cstring>

#include "core/driver_state.h"
#include "output/out_byte.h"

namespace psdrv {
namespace {

// "-3276.8 " and its NUL are the longest number text.
char number_text[10];
char hex_text[3];

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

// The two lower-case hex digits of every byte, in byte order.
struct HexPairs {
  char text[512];
  constexpr HexPairs() : text() {
    for (int b = 0; b < 256; ++b) {
      text[2 * b] = kHexDigits[b >> 4];
      text[2 * b + 1] = kHexDigits[b & 0x0F];
    }
  }
};
constexpr HexPairs kHexPairs;

// Hex text goes out in chunks of this many bytes.
constexpr std::size_t kHexChunk = 512;

void put_text(const char* begin, const char* end) {
  out_bytes(reinterpret_cast<const std::uint8_t*>(begin), static_cast<std::size_t>(end - begin));
}

// Writes the digits of magnitude backwards into the bytes before end and
// returns its first byte.
char* digits_backwards(char* end, std::uint32_t magnitude) {
  char* p = end;
  while (magnitude >= 100) {
    const std::uint32_t pair = magnitude % 100;
    magnitude /= 100;
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * pair, 2);
  }
  if (magnitude >= 10) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * magnitude, 2);
  } else {
    *--p = static_cast<char>('0' + magnitude);
  }
  return p;
}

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
  if (magnitude != 0 || places == 0) p = digits_backwards(p, magnitude);
  return p;
}

std::uint32_t magnitude_of(std::int16_t value) {
  return value < 0 ? static_cast<std::uint32_t>(-static_cast<std::int32_t>(value))
                   : static_cast<std::uint32_t>(value);
}

// The text of ps_format_number, ending in its blank, backwards before end.
char* number_backwards(char* end, std::int16_t value, int places) {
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

// Writes a number text: places 0 or 1.
void put_number(std::int16_t value, int places) {
  char text[sizeof number_text];
  char* const end = text + sizeof text;
  put_text(number_backwards(end, value, places), end);
}

}  // namespace

void ps_put_char(std::uint8_t c) { out_byte(c); }

void ps_put_string(const char* s) {
  static constexpr std::uint8_t kLineEnd[] = {'\r', '\n'};
  for (;;) {
    const char* line_feed = std::strchr(s, '\n');
    if (line_feed == nullptr) {
      put_text(s, s + std::strlen(s));
      return;
    }
    put_text(s, line_feed);
    out_bytes(kLineEnd, sizeof kLineEnd);
    s = line_feed + 1;
  }
}

const char* ps_format_number(std::int16_t value, int places) {
  char* end = number_text + sizeof number_text - 1;
  *end = '\0';
  return number_backwards(end, value, places);
}

void ps_put_int(std::int16_t value) { put_number(value, 0); }

void ps_put_tenths(std::int16_t value) { put_number(value, 1); }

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
  char* const end = text + sizeof text;
  char* p = end;
  *--p = ' ';
  p = decimal_backwards(p, magnitude, places);
  if (value < 0) *--p = '-';
  put_text(p, end);
}

void ps_put_hex_byte(std::uint8_t b) {
  hex_text[0] = kHexPairs.text[2 * b];
  hex_text[1] = kHexPairs.text[2 * b + 1];
  hex_text[2] = '\0';
  put_text(hex_text, hex_text + 2);
}

void ps_put_hex_bytes(const std::uint8_t* data, std::size_t count, std::uint8_t flip) {
  char text[2 * kHexChunk];
  while (count > 0) {
    const std::size_t n = count < kHexChunk ? count : kHexChunk;
    for (std::size_t i = 0; i < n; ++i) {
      std::memcpy(text + 2 * i, kHexPairs.text + 2 * (data[i] ^ flip), 2);
    }
    put_text(text, text + 2 * n);
    data += n;
    count -= n;
  }
}

void ps_put_hex_run(std::uint8_t b, std::size_t count) {
  char text[2 * kHexChunk];
  const std::size_t first = count < kHexChunk ? count : kHexChunk;
  for (std::size_t i = 0; i < first; ++i) std::memcpy(text + 2 * i, kHexPairs.text + 2 * b, 2);
  while (count > 0) {
    const std::size_t n = count < kHexChunk ? count : kHexChunk;
    put_text(text, text + 2 * n);
    count -= n;
  }
}

void ps_put_upper_hex_digits(const std::uint8_t* nibbles, std::size_t count) {
  char text[kHexChunk];
  while (count > 0) {
    const std::size_t n = count < kHexChunk ? count : kHexChunk;
    for (std::size_t i = 0; i < n; ++i) text[i] = kUpperHexDigits[nibbles[i] & 0x0F];
    put_text(text, text + n);
    nibbles += n;
    count -= n;
  }
}

void ps_put_point(std::int16_t x, std::int16_t y) {
  char text[2 * sizeof number_text];
  char* const end = text + sizeof text;
  char* p = number_backwards(end, static_cast<std::int16_t>(state.page_max_y - y), 0);
  p = number_backwards(p, x, 0);
  put_text(p, end);
}

}  // namespace psdrv
