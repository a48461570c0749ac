#include "script_number.h"

#include <algorithm>

#include "call_script.h"
#include "quoted_text.h"

namespace psdrv::script {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

NumberForm read_number(std::string_view text, long& value) {
  constexpr long kSaturate = 1'000'000'000L;
  value = 0;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    for (char c : text.substr(2)) {
      const int digit = hex_digit(c);
      if (digit < 0) return NumberForm::kBad;
      value = std::min(value * 16 + digit, kSaturate);
    }
    return NumberForm::kOk;
  }
  bool negative = false;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  if (text.empty()) return NumberForm::kBad;
  for (char c : text) {
    if (c < '0' || c > '9') return NumberForm::kBad;
    value = std::min(value * 10 + (c - '0'), kSaturate);
  }
  if (negative) value = -value;
  return NumberForm::kOk;
}

// Built by appending: g++ 12 at -O3 warns falsely about "(" + std::string.
std::string range_text(long min, long max) {
  std::string text = "(";
  text += std::to_string(min);
  text += " to ";
  text += std::to_string(max);
  text += ')';
  return text;
}

std::optional<long> number_in(std::string_view text, long min, long max, LineFault& fault) {
  long value = 0;
  if (read_number(text, value) != NumberForm::kOk) {
    fail(fault, "bad number " + quoted(text));
    return std::nullopt;
  }
  if (value < min || value > max) {
    fail(fault, std::string(text) + " is out of range " + range_text(min, max));
    return std::nullopt;
  }
  return value;
}

std::optional<std::int16_t> word_in(std::string_view text, LineFault& fault) {
  const std::optional<long> value = number_in(text, kWordMin, kWordMax, fault);
  if (!value) return std::nullopt;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(*value));
}

std::optional<std::uint16_t> count_in(std::string_view text, LineFault& fault) {
  const std::optional<long> value = number_in(text, 0, kCountMax, fault);
  if (!value) return std::nullopt;
  return static_cast<std::uint16_t>(*value);
}

std::optional<long> parse_script_number(std::string_view text, long min, long max) {
  long value = 0;
  if (read_number(text, value) != NumberForm::kOk || value < min || value > max) {
    return std::nullopt;
  }
  return value;
}

}  // namespace psdrv::script
