// The font table: the records that bind the host's face numbers and styles
// to PostScript font names and outline files.
#pragma once

#include <cstdint>

namespace psdrv {

// Sets the table back to the 13 built-in resident fonts and empties the
// name pool.
void install_builtin_fonts();

// Adds or replaces one record from the define-font request in int_in and
// control[3] (the layout of escape 26). The handler of escape 26. A name
// that is not one PostScript name token defines nothing: the prolog writes
// it after a slash, and a blank or a delimiter in it would stop the printer.
void define_font();

// Whether a byte may stand in a PostScript name: not a blank, a control
// byte or one of the delimiters ( ) < > [ ] { } / %.
bool is_font_name_char(std::uint8_t c);

// Looks for the outline file of base in font_dir, .PFB before .PFA. Returns
// 1 when found (the name found is in search_record), 0 otherwise; sets
// font_path and font_file_kind.
std::int16_t find_font_file(const char* base);

// Defines a font from every *.pfi file of font_dir.
void read_font_info_files();

// The NUL-terminated string at a pool offset.
const char* font_pool_string(std::uint16_t offset);

}  // namespace psdrv
