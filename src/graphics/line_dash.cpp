#include "graphics/line_dash.h"

#include "core/driver_state.h"

namespace psdrv {
namespace {

// On, off, on, off ... in device units.
constexpr const char* kFixedDashes[kLineTypes - 1] = {
    "[]", "[44 20]", "[2 14]", "[32 15 2 15]", "[32]", "[20 16 2 8 2 16]",
};

}  // namespace

const char* line_dash_text(std::int16_t line_type) {
  if (line_type == kUserLineType) return state.user_dash;
  if (line_type < 1 || line_type > kLineTypes) return kFixedDashes[0];
  return kFixedDashes[line_type - 1];
}

}  // namespace psdrv
