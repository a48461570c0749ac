// The escape table. Escapes 20 to 32 are indexed from 20; the two attribute
// escapes 18500 and 18501 have a table of their own.
#include "core/escape_dispatch.h"

#include "config/font_table.h"
#include "core/driver_state.h"
#include "core/setting_escapes.h"
#include "document/include_file.h"
#include "graphics/attributes.h"
#include "graphics/colour.h"
#include "raster/bit_image.h"
#include "text/text_handlers.h"

namespace psdrv {
namespace {

constexpr std::int16_t kLowEscapeFirst = kEscFormAdvance;
constexpr std::int16_t kLowEscapeLast = kEscBitImageValues;
constexpr std::int16_t kHighEscapeFirst = kEscDirectColour;
constexpr std::int16_t kHighEscapeLast = kEscTextSizeDevice;

constexpr auto kLowEscapes = [] {
  HandlerTable<kLowEscapeFirst, kLowEscapeLast> table;
  auto set = [&table](std::int16_t escape, Handler handler) { table.set(escape, handler); };
  set(kEscFormAdvance, form_advance);
  set(kEscAlphaSkipWindow, alpha_skip_window);
  set(kEscFormAdvance2, form_advance);
  set(kEscBitImage, bit_image_escape);
  set(kEscAlphaInquire, inquire_alpha_page);
  set(kEscAlphaText, write_alpha_text);
  set(kEscDefineFont, define_font);
  set(kEscOrientation, set_orientation);
  set(kEscCopies, set_copies);
  set(kEscInitOption, set_init_option);
  set(kEscIncludeFile, include_file);
  set(kEscInitFactor, set_init_factor);
  set(kEscBitImageValues, set_bit_image_values);
  return table;
}();
static_assert(decltype(kLowEscapes)::kSize == 13);

constexpr auto kHighEscapes = [] {
  HandlerTable<kHighEscapeFirst, kHighEscapeLast> table;
  table.set(kEscDirectColour, set_direct_colour);
  table.set(kEscTextSizeDevice, set_text_size);
  return table;
}();
static_assert(decltype(kHighEscapes)::kSize == 2);

}  // namespace

Handler escape_handler(std::int16_t escape) {
  return kLowEscapes.holds(escape) ? kLowEscapes.at(escape) : kHighEscapes.at(escape);
}

void escape_dispatch() { escape_handler(state.control[kCtlSubFunction])(); }

}  // namespace psdrv
