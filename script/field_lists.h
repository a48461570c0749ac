// The lists of a script line's fields: int=ITEMS (numbers and strings) and
// pts=X,Y,... (numbers in pairs), and the strings that file= takes. Each
// appends its words to an array in place, so that reading a line copies
// nothing but its words, and says which item or byte is wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "line_fault.h"

namespace psdrv::script {

// int=ITEMS: numbers and strings separated by commas, appended to array.
// With as_text, the strings are UTF-8 text: each character gives its code
// in code page 437, the driver's character set (code_page_437.h), and a
// character the code page lacks, or bytes that are not UTF-8, are a fault
// at their column. Without it a string gives its bytes as written. \xHH
// gives any byte either way.
bool read_int_items(std::string_view value, bool as_text, std::vector<std::int16_t>& array,
                    LineFault& fault);

// int=ITEMS read straight from the rest of a line, rest starting behind
// the '=', as the reading of the common lines takes it (common_lines.h):
// the items must be plain decimals (a '-' and 1 to 5 digits within the
// word range) and strings, one comma between two, and the value must end
// at a blank or the end of the line. Returns the bytes of the value, the
// words appended as read_int_items appends them; kFault for a value that
// is not so, faulty or not, with array as it was.
std::size_t read_plain_int_items(std::string_view rest, bool as_text,
                                 std::vector<std::int16_t>& array);

// pts=X,Y,...: numbers only, in pairs, appended to array.
bool read_points(std::string_view value, std::vector<std::int16_t>& array, LineFault& fault);

// The same readings for a check that keeps no words: the bytes of the value
// (kFault as above) and whether it is good, and how many words it gives
// into words. They take and refuse exactly what the readings above do.
std::size_t check_plain_int_items(std::string_view rest, bool as_text, std::size_t& words);
bool check_points(std::string_view value, std::size_t& words);

// The string that starts at value[0] (an opening quote), its bytes
// appended to words; returns the position behind its closing quote, or
// kFault.
std::size_t read_string_words(std::string_view value, std::vector<std::int16_t>& words,
                              LineFault& fault);

}  // namespace psdrv::script
