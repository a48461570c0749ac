// A fault of a script line, as the reader's parts find it. Each part fills
// what it knows of the place (the field's name, the item of a list, the
// byte of the line) and gives up its reading by returning false (or
// kFault for a position); ScriptLineReader::read turns the fault into the
// message of a ScriptError. No exception is thrown anywhere in the reader.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace psdrv::script {

struct LineFault {
  std::string message;
  std::string item;          // "item 3 (word [2])"
  const char* at = nullptr;  // the byte of the line, for its column
  std::string_view field;    // the field's name, without '='
};

// The position a reader of part of a line returns after a fault.
inline constexpr std::size_t kFault = static_cast<std::size_t>(-1);

// Sets the message (and the byte when one is given) and returns false, so
// that a reader gives up with `return fail(fault, ...)`.
bool fail(LineFault& fault, std::string message, const char* at = nullptr);

// As fail, for the field of the given name.
bool fail_field(LineFault& fault, std::string_view field, std::string message);

// "field int=, item 3 (word [2]), column 9: MESSAGE", with what is known of
// the place; columns count the bytes of line from 1.
std::string describe(const LineFault& fault, std::string_view line);

}  // namespace psdrv::script
