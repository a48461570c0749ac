// What the readers of a line's fields share: the call being filled, what
// the call token said, and the open call's named fields as the line gives
// them, placed into int_in once the whole line is read.
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

#include "call_script.h"
#include "open_fields.h"

namespace psdrv::script {

// The named fields of the open call, as the line gives them.
struct OpenFields {
  unsigned attributes = 0;  // a bit for each of kAttributeFields given
  std::int16_t attribute_words[std::size(kAttributeFields)] = {};
  std::optional<std::uint8_t> page;  // the page-size index
  std::int16_t page_width = 0;       // with kOpenCustomPage
  std::int16_t page_height = 0;
  std::optional<std::uint8_t> port;  // the port type
  std::string_view port_text;        // as port= gives it, for messages
  std::uint8_t port_number = 0;      // for the serial and parallel types
  std::string_view file;             // the output file name as file= gives it
  bool has_file = false;
};

// What the field readers know of the line besides the value.
struct LineFields {
  // Made for every line: a constructor, so that only the members are set
  // and the room of the open call's fields is not cleared each time.
  LineFields(ScriptCall& line_call, std::string_view token) : call(line_call), call_token(token) {}

  ScriptCall& call;
  std::string_view call_token;  // the first token, for messages
  bool sub_from_name = false;   // the call's name gives the sub-function
  std::optional<OpenFields> open = std::nullopt;  // made by the first named field
  // int= as given, and whether its strings were read as text: a sub= after
  // it may make the call a text call, and int= is then read again.
  std::optional<std::string_view> int_value = std::nullopt;
  bool int_as_text = false;
  std::int16_t int_sub = 0;  // the sub-function when int= was read
};

}  // namespace psdrv::script
