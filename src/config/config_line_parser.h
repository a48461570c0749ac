// The lines of the configuration file: the keyword parser and the reader of
// font lines.
#pragma once

#include <cstddef>
#include <cstdint>

namespace psdrv {

// Acts on one line (length bytes, no line feed, no NUL) of the
// configuration file.
void parse_config_line(const std::uint8_t* line, std::size_t length);

// Defines the font of a font line, given the bytes after "font(" up to the
// end of the line: name,face,style,pi,DOWN:file). A bad face number or too
// few fields ignore the line.
void read_font_line(const std::uint8_t* text, const std::uint8_t* end);

}  // namespace psdrv
