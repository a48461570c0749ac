// The names a call script may use instead of a decimal opcode: one for every
// opcode of the two handler tables that has a role, one for every escape of
// opcode 5 and one for every drawing primitive of opcode 11.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/call_arrays.h"

namespace psdrv::script {

struct CallName {
  std::string_view name;      // snake_case, unique
  std::int16_t opcode;        // control[0]
  std::int16_t sub_function;  // control[5] for escapes and primitives
  bool has_sub_function;      // true for escapes (opcode 5) and primitives (opcode 11)
  std::string_view role;      // what the call does, for --list-calls
  // What the driver reads from the fields, for --list-calls: [n] is int_in
  // word n, pN point N of pts_in (pN.x, pN.y its coordinates); empty when
  // the call reads nothing there.
  std::string_view int_fields = {};
  std::string_view pts_fields = {};
  std::string_view sub_field = {};  // for the plain escape and primitive opcodes
  // The strings of int= are text to print: UTF-8 read into code page 437
  // (the text calls), rather than names whose bytes go to the host.
  bool text_strings = false;
};

inline constexpr std::int16_t kOpcodeEscape = 5;
inline constexpr std::int16_t kOpcodePrimitive = 11;

// Every name, opcodes first (ascending), then escapes, then primitives.
std::span<const CallName> call_names();

// The entry of a name, or null when there is none. Names are matched exactly.
const CallName* find_call_name(std::string_view name);

// Whether the strings of a call's int= are text to print (graphic text,
// alpha text, justified and positioned text), by its opcode and
// sub-function however the script names it.
bool strings_are_text(std::int16_t opcode, std::int16_t sub_function);

// The entry whose name is nearest to one that names no call ("polylin",
// "Polyline", "set_line_color_index"), or null when none is near enough to
// be meant (nearest_name.h).
const CallName* nearest_call_name(std::string_view name);

// The text of --list-calls: one line per name with the name, the opcode, the
// sub-function (blank for plain opcodes) and the role, in aligned columns;
// below it, indented, what its sub=, int= and pts= fields carry ("no
// fields" for a call that reads none), wrapped to 79 columns.
std::string format_call_list();

}  // namespace psdrv::script
