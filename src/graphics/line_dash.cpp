#include "graphics/line_dash.h"

#include "core/driver_state.h"
#include "writer/token_writer.h"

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

void put_line_dash(std::int16_t line_type) {
  ps_put_string(line_dash_text(line_type));
  // Only the user line style starts its array anywhere but at its start.
  ps_put_int(line_type == kUserLineType ? state.user_dash_offset : std::int16_t{0});
  ps_put_string("setdash");
}

}  // namespace psdrv
