#include "config/config_line_parser.h"

#include <cstdint>
#include <cstring>

#include "config/file_services.h"
#include "config/font_request.h"
#include "core/driver_state.h"
#include "writer/int_math.h"

namespace psdrv {
namespace {

const std::uint8_t* find_keyword(const std::uint8_t* line, std::size_t length, const char* keyword) {
  return mem_search(line, length, reinterpret_cast<const std::uint8_t*>(keyword),
                    std::strlen(keyword));
}

std::uint8_t upper(std::uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - ('a' - 'A')) : c;
}

// Whether the bytes at text start with word (upper case) in any case. A line
// that ends inside the word does not hold it.
bool starts_with_word(const std::uint8_t* text, const std::uint8_t* end, const char* word) {
  const std::size_t length = std::strlen(word);
  if (static_cast<std::size_t>(end - text) < length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (upper(text[i]) != static_cast<std::uint8_t>(word[i])) return false;
  }
  return true;
}

const std::uint8_t* find_byte(const std::uint8_t* text, const std::uint8_t* end, std::uint8_t byte) {
  while (text < end && *text != byte) ++text;
  return text;
}

// The directory up to ")" or the end of the line, ending in a backslash.
// Longer values are cut to 64 characters so that the backslash and the NUL
// still fit font_dir.
void set_font_dir(const std::uint8_t* text, const std::uint8_t* end) {
  std::size_t length = 0;
  while (text < end && *text != ')' && length < kFontDirChars) {
    state.font_dir[length++] = static_cast<char>(*text++);
  }
  if (length == 0 || state.font_dir[length - 1] != '\\') state.font_dir[length++] = '\\';
  state.font_dir[length] = '\0';
}

// Points to device units of 1/300 inch: (v x 50 + 6) / 12, the quotient
// truncated toward zero. The product is taken in 32 bits: in 16 it wraps
// from 656 points on, and a large margin would turn into a negative one.
std::int32_t points_to_device(std::int16_t points) { return (std::int32_t{points} * 50 + 6) / 12; }

// What is left of a page extent (its largest coordinate) after two margins.
std::int32_t extent_less(std::int16_t extent, std::int32_t first, std::int32_t second) {
  return std::int32_t{extent} - first - second;
}

bool fits_page(std::int32_t extent) { return extent >= 1 && extent <= INT16_MAX; }

// Four numbers separated by blanks, each read where the last one stopped.
// Margins that leave no page, or a page whose coordinates no longer fit in
// 16 bits, make a bad line: it is ignored, as other bad lines are.
void set_margins(const std::uint8_t* text, const std::uint8_t* end) {
  std::int32_t margins[kPageMargins];
  for (std::int32_t& margin : margins) {
    std::int16_t points = 0;
    text = parse_number(text, end, points);
    margin = points_to_device(points);
    if (!fits_int16(margin)) return;
  }
  if (!fits_page(extent_less(state.page_max_x, margins[0], margins[1])) ||
      !fits_page(extent_less(state.page_max_y, margins[2], margins[3]))) {
    return;
  }
  for (std::size_t i = 0; i < kPageMargins; ++i) {
    state.page_margins[i] = static_cast<std::int16_t>(margins[i]);
  }
}

}  // namespace

void parse_config_line(const std::uint8_t* line, std::size_t length) {
  const std::uint8_t* end = line + length;
  const std::uint8_t* value = nullptr;

  // The first of these keywords that the line holds decides it alone.
  if ((value = find_keyword(line, length, "psfonts(")) != nullptr) {
    set_font_dir(value, end);
    return;
  }
  if ((value = find_keyword(line, length, "eoftype(")) != nullptr) {
    state.send_end_of_job = starts_with_word(value, end, "MAC") ? 0 : 1;
    return;
  }
  if ((value = find_keyword(line, length, "imgtype(")) != nullptr) {
    state.image_compact = starts_with_word(value, end, "COMPACT") ? 1 : 0;
    return;
  }
  if ((value = find_keyword(line, length, "font(")) != nullptr) {
    read_font_line(value, end);
    return;
  }

  // pfi(1 may share its line with one of the last two keywords.
  if (find_keyword(line, length, "pfi(1") != nullptr) state.pfi_enabled = 1;
  if ((value = find_keyword(line, length, "coltype(")) != nullptr) {
    state.colour_output = starts_with_word(value, end, "COLOR") ? 1 : 0;
    return;
  }
  if ((value = find_keyword(line, length, "margins(")) != nullptr) set_margins(value, end);
}

void read_font_line(const std::uint8_t* text, const std::uint8_t* end) {
  FontRequest request;

  // name: everything up to the first comma, blanks included.
  const std::uint8_t* comma = find_byte(text, end, ',');
  if (comma == end) return;
  request.name = text;
  request.name_length = static_cast<std::size_t>(comma - text);
  text = comma + 1;

  // face: decimal digits only; an empty field is face 0.
  std::uint16_t face = 0;
  for (; text < end && *text != ','; ++text) {
    if (*text < '0' || *text > '9') return;
    face = static_cast<std::uint16_t>(face * 10u + static_cast<unsigned>(*text - '0'));
  }
  if (text == end) return;
  request.face = static_cast<std::int16_t>(face);
  ++text;

  // style: upper-case B and I; everything else is ignored.
  for (; text < end && *text != ','; ++text) {
    if (*text == 'B') request.style |= 1;
    if (*text == 'I') request.style |= 4;
  }
  if (text == end) return;
  ++text;

  // pi: exactly PI, in any case, up to the comma.
  if (starts_with_word(text, end, "PI") && end - text > 2 && text[2] == ',') request.encode = 1;
  text = find_byte(text, end, ',');
  if (text == end) return;
  ++text;

  // file: DOWN: and the base name up to ")".
  if (starts_with_word(text, end, "DOWN") && end - text > 4 && text[4] == ':') {
    const std::uint8_t* file = text + 5;
    const std::uint8_t* close = find_byte(file, end, ')');
    if (close == end) return;
    request.names_file = true;
    request.file = file;
    request.file_length = static_cast<std::size_t>(close - file);
  }
  request.resident = !request.names_file;
  submit_font_request(request);
}

}  // namespace psdrv
