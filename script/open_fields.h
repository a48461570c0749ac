// The named fields of the open call (open_workstation, opcode 1) in a call
// script: page=, port=, file= and the attribute defaults line_type=,
// marker_type=, face=, fill_interior=, fill_style= and fill_colour=. Each
// fills words of the call's int_in (src/core/open_call.h). This file holds
// the names of their values and the words that an open call with named
// fields starts from; call_script.cpp reads the fields and call_names.cpp
// lists them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/open_call.h"
#include "output/output_state.h"

namespace psdrv::script {

// A value's name and the word it gives.
struct ValueName {
  std::string_view name;
  std::int16_t word;
};

// A field that fills one attribute word, by the name of a value or by a
// number from min to max.
struct AttributeField {
  std::string_view name;   // the field, "line_type"
  std::string_view noun;   // what its value is, for messages: "line type"
  std::size_t word;        // the int_in word it fills
  std::int16_t min, max;   // the numbers it takes; min > max: only the words of its names
  std::span<const ValueName> values;
};

inline constexpr ValueName kLineTypeNames[] = {
    {"solid", 1},  {"long_dash", 2},    {"dotted", 3}, {"dash_dot", 4},
    {"dashed", 5}, {"dash_dot_dot", 6}, {"user", 7},
};
inline constexpr ValueName kMarkerTypeNames[] = {
    {"dot", 1},   {"plus", 2},    {"asterisk", 3}, {"square", 4},
    {"cross", 5}, {"diamond", 6}, {"circle", 7},   {"triangle", 8},
};
// The open call chooses among the faces of the first nine built-in fonts.
inline constexpr ValueName kOpenFaceNames[] = {{"courier", 1}, {"helvetica", 2}, {"times", 14}};
inline constexpr ValueName kInteriorNames[] = {
    {"hollow", 0}, {"solid", 1}, {"pattern", 2}, {"hatch", 3}, {"user", 4},
};

inline constexpr AttributeField kAttributeFields[] = {
    {"line_type", "line type", kOpenLineTypeWord, 1, 7, kLineTypeNames},
    {"marker_type", "marker type", kOpenMarkerTypeWord, 1, 8, kMarkerTypeNames},
    {"face", "face", kOpenFaceWord, 1, 0, kOpenFaceNames},
    {"fill_interior", "fill interior", kOpenInteriorWord, 0, 4, kInteriorNames},
    {"fill_style", "fill style", kOpenStyleWord, 1, 24, {}},
    {"fill_colour", "fill colour index", kOpenFillColourWord, 0, 15, {}},
};

// page=: a paper by name (papers.h), an index or a custom size; letter
// when not given.
inline constexpr std::uint8_t kDefaultPageIndex = 0;  // letter

// The serial and parallel ports that port= reaches, COM1 to COM4 and LPT1 to
// LPT3: those that DOS device names reach, and that the host backs.
inline constexpr unsigned kComPorts = 4;
inline constexpr unsigned kLptPorts = 3;

// port=: the port types that a name gives; COMn and LPTn give the serial
// and parallel types with port number n-1.
inline constexpr ValueName kPortNames[] = {
    {"file", kPortFile}, {"interpreter", kPortInterpreter}, {"header", kOpenHeaderPort},
};

// Words 0 to 10 of an open call with named fields where neither int= nor a
// field gives them: the attribute words hold the values the driver takes
// for a word out of its range (solid lines, asterisk markers, Helvetica, a
// hollow interior, fill style 1, colour index 1), the unread words 1, 1, 1,
// 1 and 0, as hosts send them.
inline constexpr std::array<std::int16_t, kOpenPageWord> kOpenStartWords = {1, 1, 1, 3, 1, 2, 1, 0, 1, 1, 0};

// The names of port=, "file, COM1 to COM4, LPT1 to LPT3, interpreter, header".
std::string port_choices();

// What an attribute field takes: "solid, long_dash, ..., or 1 to 7", or
// for a field that takes its names' words only "courier (1), ... or times (14)".
std::string value_choices(const AttributeField& field);

// A named field and what it gives, for --list-calls.
struct OpenFieldText {
  std::string label;  // "page="
  std::string what;
};
std::vector<OpenFieldText> open_field_texts();

}  // namespace psdrv::script
