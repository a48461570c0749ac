// Number formatting is our own: no printf, no locale, no exponent. A number
// is written forwards once its digits are counted, two digits at a time
// from a table of the pairs 00 to 99. Numbers, points and strings are made
// straight into the output buffer where it has room (out_room, or a
// reservation of ps_reserve), and every other token leaves in one out_bytes
// call, so that no byte of driver text costs a call of its own. The buffers
// are static and reused, as every caller takes the text at once.
#include "writer/token_writer.h"

#include <bit>
#include <cstring>

#include "core/driver_state.h"
#include "output/out_byte.h"

namespace psdrv {
namespace {

// "-3276.8 " and its NUL are the longest number text.
char number_text[kNumberTextMax + 1];

// A reservation that did not find its room in the output buffer.
char reserve_local[kReserveMax];
char* reserved_start = reserve_local;
bool reserved_in_buffer = false;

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

// Items that do not go straight into the output buffer are made in a local
// buffer of this size.
constexpr std::size_t kLocalText = 1024;

// Text made elsewhere: copied into the output buffer's room when it fits.
void put_text(const char* begin, const char* end) {
  const auto count = static_cast<std::size_t>(end - begin);
  if (count == 0) return;
  std::uint8_t* room = nullptr;
  if (out_room(room) >= count) {
    std::memcpy(room, begin, count);
    out_commit(count);
    return;
  }
  out_bytes(reinterpret_cast<const std::uint8_t*>(begin), count);
}

// Writes count items, item(out, i) putting at most max_size bytes of item
// i at out and returning their end: as many as fit straight into the
// output buffer's room at a time, or a local buffer's worth through
// out_bytes when the room is too small or there is none.
template <std::size_t max_size, typename Item>
void put_items(std::size_t count, Item item) {
  constexpr std::size_t kLocalItems = kLocalText / max_size;
  static_assert(kLocalItems > 0);
  std::size_t done = 0;
  while (done < count) {
    std::uint8_t* room = nullptr;
    std::size_t fit = out_room(room) / max_size;
    char local[kLocalText];
    char* const start = fit > 0 ? reinterpret_cast<char*>(room) : local;
    if (fit == 0) fit = kLocalItems;
    if (fit > count - done) fit = count - done;
    char* out = start;
    for (std::size_t i = 0; i < fit; ++i) out = item(out, done + i);
    if (start == local) {
      put_text(local, out);
    } else {
      out_commit(static_cast<std::size_t>(out - start));
    }
    done += fit;
  }
}

std::uint32_t magnitude_of(std::int16_t value) {
  return value < 0 ? static_cast<std::uint32_t>(-static_cast<std::int32_t>(value))
                   : static_cast<std::uint32_t>(value);
}

// Writes the decimal digits of magnitude (below 100000, as every word's
// is) at out and returns their end. Up to four digits are made as a
// zero-padded group of four, whose leading zeros are shifted out, so that
// the length of a number costs no branch; the bytes stored past the digits
// lie inside the room the caller holds for the longest text.
char* digits_forward(char* out, std::uint32_t magnitude) {
  if (magnitude >= 10000) {
    const std::uint32_t first = magnitude / 10000;
    *out++ = static_cast<char>('0' + first);
    magnitude -= first * 10000;
    std::memcpy(out, kDigitPairs + 2 * (magnitude / 100), 2);
    std::memcpy(out + 2, kDigitPairs + 2 * (magnitude % 100), 2);
    return out + 4;
  }
  const unsigned zeros = unsigned{magnitude < 10} + unsigned{magnitude < 100} + unsigned{magnitude < 1000};
  if constexpr (std::endian::native == std::endian::little) {
    // The group in a register, its first digit in the lowest byte.
    std::uint16_t high = 0;
    std::uint16_t low = 0;
    std::memcpy(&high, kDigitPairs + 2 * (magnitude / 100), 2);
    std::memcpy(&low, kDigitPairs + 2 * (magnitude % 100), 2);
    const std::uint32_t digits = (std::uint32_t{high} | (std::uint32_t{low} << 16)) >> (8 * zeros);
    std::memcpy(out, &digits, 4);
  } else {
    char group[4];
    std::memcpy(group, kDigitPairs + 2 * (magnitude / 100), 2);
    std::memcpy(group + 2, kDigitPairs + 2 * (magnitude % 100), 2);
    std::memcpy(out, group + zeros, 4 - zeros);
  }
  return out + (4 - zeros);
}

// The text of ps_put_int: "0 ", "-5 ", "1234 ".
char* int_forward(char* out, std::int16_t value) {
  if (value < 0) *out++ = '-';
  out = digits_forward(out, magnitude_of(value));
  *out++ = ' ';
  return out;
}

// The text of ps_put_tenths: a whole number of tenths as an integer, else
// the point before the last digit and no leading zero (".5 ", "-1.5 ").
char* tenths_forward(char* out, std::int16_t value) {
  if (value % 10 == 0) return int_forward(out, static_cast<std::int16_t>(value / 10));
  const std::uint32_t magnitude = magnitude_of(value);
  if (value < 0) *out++ = '-';
  if (magnitude >= 10) out = digits_forward(out, magnitude / 10);
  *out++ = '.';
  *out++ = static_cast<char>('0' + magnitude % 10);
  *out++ = ' ';
  return out;
}

// The text of ps_put_point: x, then y flipped against page_max_y.
char* point_forward(char* out, std::int16_t x, std::int16_t y) {
  return int_forward(int_forward(out, x), static_cast<std::int16_t>(state.page_max_y - y));
}

// ps_put_string a line at a time, for what does not fit the output buffer's
// room.
void put_string_lines(const char* s) {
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

}  // namespace

char* ps_reserve(std::size_t size) {
  std::uint8_t* room = nullptr;
  reserved_in_buffer = out_room(room) >= size;
  reserved_start = reserved_in_buffer ? reinterpret_cast<char*>(room) : reserve_local;
  return reserved_start;
}

void ps_commit(const char* end) {
  const auto count = static_cast<std::size_t>(end - reserved_start);
  if (reserved_in_buffer) {
    out_commit(count);
  } else {
    out_bytes(reinterpret_cast<const std::uint8_t*>(reserve_local), count);
  }
}

char* ps_make_int(char* out, std::int16_t value) { return int_forward(out, value); }


char* ps_make_point(char* out, std::int16_t x, std::int16_t y) { return point_forward(out, x, y); }

void ps_put_char(std::uint8_t c) { out_byte(c); }

void ps_put_bytes(const std::uint8_t* bytes, std::size_t count) { out_bytes(bytes, count); }

void ps_put_string(const char* s) {
  // Straight into the room while a byte and the CR it may need still fit;
  // the rest, if any, a line at a time.
  std::uint8_t* room = nullptr;
  const std::size_t size = out_room(room);
  std::size_t used = 0;
  for (; *s != '\0' && used + 2 <= size; ++s) {
    if (*s == '\n') room[used++] = '\r';
    room[used++] = static_cast<std::uint8_t>(*s);
  }
  out_commit(used);
  if (*s != '\0') put_string_lines(s);
}

const char* ps_format_number(std::int16_t value, int places) {
  char* const end = places == 1 ? tenths_forward(number_text, value) : int_forward(number_text, value);
  *end = '\0';
  return number_text;
}

void ps_put_int(std::int16_t value) {
  ps_put_made<kNumberTextMax>([value](char* out) { return int_forward(out, value); });
}

void ps_put_tenths(std::int16_t value) {
  ps_put_made<kNumberTextMax>([value](char* out) { return tenths_forward(out, value); });
}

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
  std::uint32_t scale = 1000;
  while (places > 0 && magnitude % 10 == 0) {  // drop trailing zeros of the fraction
    magnitude /= 10;
    scale /= 10;
    --places;
  }
  char text[12];
  char* out = text;
  if (value < 0) *out++ = '-';
  const std::uint32_t whole = magnitude / scale;
  if (whole != 0 || places == 0) out = digits_forward(out, whole);
  if (places > 0) {
    *out++ = '.';
    std::uint32_t fraction = magnitude % scale;
    for (int i = places - 1; i >= 0; --i) {  // zero-padded: 5 thousandths are ".005"
      out[i] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    out += places;
  }
  *out++ = ' ';
  put_text(text, out);
}

void ps_put_hex_byte(std::uint8_t b) {
  const char* const pair = kHexPairs.text + 2 * b;
  put_text(pair, pair + 2);
}

void ps_put_hex_bytes(const std::uint8_t* data, std::size_t count, std::uint8_t flip) {
  put_items<2>(count, [data, flip](char* out, std::size_t i) {
    std::memcpy(out, kHexPairs.text + 2 * (data[i] ^ flip), 2);
    return out + 2;
  });
}

void ps_put_hex_run(std::uint8_t b, std::size_t count) {
  put_items<2>(count, [b](char* out, std::size_t) {
    std::memcpy(out, kHexPairs.text + 2 * b, 2);
    return out + 2;
  });
}

void ps_put_upper_hex_digits(const std::uint8_t* nibbles, std::size_t count) {
  put_items<1>(count, [nibbles](char* out, std::size_t i) {
    *out = kUpperHexDigits[nibbles[i] & 0x0F];
    return out + 1;
  });
}

void ps_put_point(std::int16_t x, std::int16_t y) {
  ps_put_made<kPointTextMax>([x, y](char* out) { return point_forward(out, x, y); });
}

void ps_put_points_backwards(const Point* points, std::size_t count) {
  put_items<kPointTextMax>(count, [points, count](char* out, std::size_t i) {
    const Point& p = points[count - 1 - i];
    return point_forward(out, p.x, p.y);
  });
}

}  // namespace psdrv
