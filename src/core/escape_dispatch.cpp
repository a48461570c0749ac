// The escape table. Escapes 20 to 32 are indexed from 20; the two attribute
// escapes 18500 and 18501 have a table of their own.
#include "core/escape_dispatch.h"

#include <array>

#include "config/font_table.h"
#include "core/driver_state.h"

namespace psdrv {
namespace {

constexpr std::int16_t kLowEscapeFirst = kEscFormAdvance;
constexpr std::int16_t kLowEscapeLast = kEscBitImageValues;
constexpr std::int16_t kHighEscapeFirst = kEscDirectColour;
constexpr std::int16_t kHighEscapeLast = kEscTextSizeDevice;

constexpr auto kLowEscapes = [] {
  std::array<Handler, kLowEscapeLast - kLowEscapeFirst + 1> table{};
  table.fill(handle_noop);
  table[kEscDefineFont - kLowEscapeFirst] = define_font;
  return table;
}();
static_assert(kLowEscapes.size() == 13);

constexpr auto kHighEscapes = [] {
  std::array<Handler, kHighEscapeLast - kHighEscapeFirst + 1> table{};
  table.fill(handle_noop);
  return table;
}();
static_assert(kHighEscapes.size() == 2);

}  // namespace

Handler escape_handler(std::int16_t escape) {
  if (escape >= kLowEscapeFirst && escape <= kLowEscapeLast) {
    return kLowEscapes[static_cast<std::size_t>(escape - kLowEscapeFirst)];
  }
  if (escape >= kHighEscapeFirst && escape <= kHighEscapeLast) {
    return kHighEscapes[static_cast<std::size_t>(escape - kHighEscapeFirst)];
  }
  return handle_noop;
}

void escape_dispatch() { escape_handler(state.control[kCtlSubFunction])(); }

}  // namespace psdrv
