// Reading the open call's named fields (open_fields.h) from a line: each
// reader checks its value and keeps it in the line's OpenFields, and
// place_open_fields puts the words they stand for into int_in once every
// field of the line is known, behind the words that int= lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "line_fault.h"
#include "line_fields.h"

namespace psdrv::script {

// page=NAME, page=INDEX or page=WIDTHxHEIGHT.
bool read_page(std::string_view value, LineFields& line, LineFault& fault);
// port=file, port=COMn, port=LPTn, port=interpreter or port=header.
bool read_port(std::string_view value, LineFields& line, LineFault& fault);
// file=NAME or file="NAME".
bool read_file(std::string_view value, LineFields& line, LineFault& fault);
// The attribute default kAttributeFields[field], by its value's name or number.
bool read_attribute(std::size_t field, std::string_view value, LineFields& line, LineFault& fault);

// Places the words of the named fields into words, which hold what int=
// lists; false when a named field would give a word that int= gives too,
// or when file= and the port disagree.
bool place_open_fields(const OpenFields& open, std::vector<std::int16_t>& words, LineFault& fault);

}  // namespace psdrv::script
