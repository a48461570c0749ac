// Opcode 11: control[5] picks the shape from a table indexed by primitive
// number; numbers outside it do nothing.
#include "core/driver_state.h"
#include "core/handler.h"
#include "graphics/drawing_handlers.h"
#include "graphics/primitives.h"
#include "text/text_handlers.h"

namespace psdrv {
namespace {

constexpr auto kPrimitiveTable = [] {
  HandlerTable<0, kLastPrimitive> table;
  auto set = [&table](int primitive, Handler handler) { table.set(primitive, handler); };
  set(1, primitive_bar);
  set(2, primitive_circular_arc);
  set(3, primitive_circular_pie);
  set(4, primitive_circle);
  set(5, primitive_ellipse);
  set(6, primitive_elliptical_arc);
  set(7, primitive_elliptical_pie);
  set(8, primitive_round_box);
  set(9, primitive_filled_round_box);
  set(10, write_justified_text);
  set(11, write_positioned_text);
  set(12, primitive_curved_outline);
  set(13, primitive_curved_fill_area);
  return table;
}();
static_assert(decltype(kPrimitiveTable)::kSize == 14);

}  // namespace

void drawing_primitive() {
  kPrimitiveTable.at(state.control[kCtlSubFunction])();
}

}  // namespace psdrv
