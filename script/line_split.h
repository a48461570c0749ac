// Splitting a script line into tokens at blanks outside strings; a '#'
// outside a string ends the line. Tokens are views into the line and keep
// their quotes and escapes, which the field readers undo.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "line_fault.h"

namespace psdrv::script {

// The bytes that separate tokens: space, tab, CR, VT and FF.
inline bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r' && c != '\n'); }

// Fills tokens with the tokens of line; false for a string left open, with
// the fault at its opening quote, in the field whose token it is part of.
bool split_line(std::string_view line, std::vector<std::string_view>& tokens, LineFault& fault);

// The position behind the string that starts at text[pos] (its opening
// quote), or npos when it is not closed; a backslash takes the character
// after it along.
std::size_t skip_string(std::string_view text, std::size_t pos);

}  // namespace psdrv::script
