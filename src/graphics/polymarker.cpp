// Polymarkers (opcode 7): the points, their count, the marker height and
// type, and the preamble's marker procedure.
#include "core/driver_state.h"
#include "graphics/colour.h"
#include "graphics/drawing_handlers.h"
#include "graphics/point_lists.h"
#include "writer/token_writer.h"

namespace psdrv {

void polymarker() {
  put_colour(kColourMarker);
  const int count = point_count();
  if (count == 0) return;
  for (int i = 0; i < count; ++i) put_point_at(i);
  ps_put_int(static_cast<std::int16_t>(count));
  ps_put_int(state.marker_height);
  ps_put_int(state.marker_type);
  ps_put_string("marker\n");
}

}  // namespace psdrv
