// The define-font request that the configuration file and the font
// information files hand to define_font, built exactly as the host sends it
// with escape 26: int_in[0] the resident bit, [1] the face, [3] the style,
// [4] the own-encoding flag, from [5] the PostScript name one byte per word,
// then optionally a word 47 and the outline file's base name, then a word 0;
// control[3] counts the name, the file name and six more words.
#pragma once

#include <cstddef>
#include <cstdint>

namespace psdrv {

struct FontRequest {
  const std::uint8_t* name = nullptr;
  std::size_t name_length = 0;
  bool names_file = false;            // a word 47 and the file base name follow the name
  const std::uint8_t* file = nullptr;
  std::size_t file_length = 0;
  bool resident = false;              // bit 7 of int_in[0]
  std::int16_t face = 0;
  std::int16_t style = 0;
  std::int16_t encode = 0;            // 1: the font keeps its own encoding
};

// Builds the request in int_in and control[3] and runs define_font. A name
// and file name that together do not fit the 128 words of int_in are not
// cut (a cut name would be another font's): nothing is defined, and false is
// returned.
bool submit_font_request(const FontRequest& request);

}  // namespace psdrv
