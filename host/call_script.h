// The call script: one workstation call per line, read and checked as a
// whole before the first call is made.
//
//   # comment                       '#' outside a string starts a comment
//   OP [FIELD ...]                  OP: a number or a call name (psdrv --list-calls)
//
// Fields: sub=N (control[5]), int=ITEMS (int_in), pts=X,Y,... (pts_in),
// nint=N and npts=N (control[3] and control[1], with the arrays made that
// long), ctl6=N (the handle word passed in). ITEMS are numbers and
// double-quoted strings, separated by commas; a string gives one word per
// character and knows the escapes \\ \" \n \r \t \xHH. Numbers are decimal
// or 0x hexadecimal, from -32768 to 65535, and are kept as 16 bits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace psdrv::host {

// One call as the script gives it.
struct ScriptCall {
  int line = 0;                            // 1-based line of the script
  std::int16_t opcode = 0;                 // control[0]
  std::int16_t sub_function = 0;           // control[5]
  std::vector<std::int16_t> int_in;        // the words listed
  std::vector<std::int16_t> pts_in;        // the points listed, as x, y words
  std::optional<std::uint16_t> int_count;  // nint=, at least int_in.size()
  std::optional<std::uint16_t> pts_count;  // npts=, at least pts_in.size() / 2
  std::optional<std::int16_t> handle;      // ctl6=

  // The counts that go into control[3] and control[1]: nint/npts when
  // given, else what is listed.
  std::uint16_t int_in_count() const;
  std::uint16_t pts_in_count() const;
};

struct ScriptError {
  int line = 0;
  std::string message;
};

struct ParsedScript {
  std::vector<ScriptCall> calls;
  std::optional<ScriptError> error;  // set: the script is not run at all
};

// Parses a whole script. Lines end with LF (a CR before it is dropped).
ParsedScript parse_script(std::string_view text);

// "NAME:LINE: MESSAGE", the form of every script error on standard error.
std::string format_script_error(std::string_view source_name, const ScriptError& error);

// A script number: decimal with an optional '-', or 0x/0X hexadecimal,
// within [min, max]. Empty when the text is not such a number.
std::optional<long> parse_script_number(std::string_view text, long min, long max);

}  // namespace psdrv::host
