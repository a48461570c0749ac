#include "graphics/line_state.h"

#include "core/driver_state.h"
#include "graphics/line_dash.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

constexpr std::int16_t kPageStartLineType = 1;
constexpr std::int16_t kPageStartLineWidth = 1;

}  // namespace

void put_line_state() {
  if (state.line_type != kPageStartLineType) {
    put_line_dash(state.line_type);
    ps_put_string("\n");
  }
  if (state.line_width != kPageStartLineWidth) {
    ps_put_int(state.line_width);
    ps_put_string("setlinewidth\n");
  }
}

}  // namespace psdrv
