// The numbers of a script: decimal with an optional '-', or 0x/0X
// hexadecimal, of any length; the readers of fields check their ranges.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "line_fault.h"

namespace psdrv::script {

inline constexpr long kWordMin = -32768;
inline constexpr long kWordMax = 65535;
inline constexpr long kCountMax = 65535;

enum class NumberForm { kBad, kOk };

// Reads a number of any size; values beyond the range of any word
// saturate, so that the caller can still say "out of range" rather than
// "bad number".
NumberForm read_number(std::string_view text, long& value);

// "(MIN to MAX)".
std::string range_text(long min, long max);

// A number within [min, max]; empty, with the fault, for text that is not a
// number or is out of range. A number's text holds only digits, '-' and
// 'x', so the message shows it as it was written.
std::optional<long> number_in(std::string_view text, long min, long max, LineFault& fault);

// A number from -32768 to 65535, kept as its low 16 bits.
std::optional<std::int16_t> word_in(std::string_view text, LineFault& fault);

// A count, 0 to 65535.
std::optional<std::uint16_t> count_in(std::string_view text, LineFault& fault);

int hex_digit(char c);

}  // namespace psdrv::script
