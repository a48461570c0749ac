/*
 * Gathers what the reader's parts know of a fault and joins it into one message, leaving out the
 * places that are not known.
 */
#include "line_fault.h"

#include <utility>

#include "quoted_text.h"

namespace psdrv::script {

bool fail(LineFault& fault, std::string message, const char* at) {
  fault.message = std::move(message);
  // Without a byte, a place set earlier stays.
  if (at != nullptr) fault.at = at;
  return false;
}

bool fail_field(LineFault& fault, std::string_view field, std::string message) {
  fault.field = field;
  return fail(fault, std::move(message));
}

std::string describe(const LineFault& fault, std::string_view line) {
  std::string text;
  const auto part = [&text](const std::string& what) {
    if (!text.empty()) text += ", ";
    text += what;
  };
  if (!fault.field.empty()) part("field " + escaped(fault.field) + "=");
  if (!fault.item.empty()) part(fault.item);
  // at must point into this same line: a fault at its first byte gives column 1.
  if (fault.at != nullptr) part("column " + std::to_string(fault.at - line.data() + 1));
  if (!text.empty()) text += ": ";
  text += fault.message;
  return text;
}

}  // namespace psdrv::script
