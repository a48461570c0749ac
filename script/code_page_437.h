// Code page 437, the driver's character set (the PC's own, which its
// re-encoded fonts follow): ASCII below 80h, and from 80h to FFh the
// accented letters, signs, box drawing and Greek letters of the code page.
// A script is UTF-8 text; its strings give each character's code here, and
// the writer writes the codes from 80h on back as their UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace psdrv::script {

// The Unicode character of a code from 80h to FFh.
char32_t code_page_437_character(std::uint8_t code);

// The code of a Unicode character from 80h on, or -1 for one that the code
// page lacks.
int code_page_437_code(char32_t character);

enum class Utf8Read { kCharacter, kNotUtf8 };

// Reads the UTF-8 character that starts at text[pos], a byte from 80h on:
// the character, and pos behind it; kNotUtf8 (pos unchanged) for a byte
// that starts no character, a sequence cut short, an overlong form, a
// surrogate or a value beyond U+10FFFF.
Utf8Read read_utf8(std::string_view text, std::size_t& pos, char32_t& character);

// Appends the UTF-8 of the character of a code from 80h to FFh.
void append_code_page_437(std::uint8_t code, std::string& text);

// "U+20AC".
std::string unicode_name(char32_t character);

}  // namespace psdrv::script
