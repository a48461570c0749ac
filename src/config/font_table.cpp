// Placeholder until the font table lands.
#include "config/font_table.h"

#include "core/driver_state.h"

namespace psdrv {

void install_builtin_fonts() {}
void define_font() {}
std::int16_t find_font_file(const char*) { return 0; }
void read_font_info_files() {}
const char* font_pool_string(std::uint16_t offset) {
  return offset < kFontNamePoolSize ? state.font_names + offset : "";
}

}  // namespace psdrv
