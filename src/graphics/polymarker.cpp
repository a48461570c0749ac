// Polymarkers (opcode 7): the points, their count, the marker height and
// type, and the preamble's marker procedure. A long list goes in several
// marker calls of at most 100 points each, so that the printer's operand
// stack never holds more than about 200 numbers.
#include "core/driver_state.h"
#include "graphics/colour.h"
#include "graphics/drawing_handlers.h"
#include "graphics/point_lists.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

constexpr int kMarkerChunk = 100;

}  // namespace

void polymarker() {
  put_colour(kColourMarker);
  const int count = point_count();
  for (int done = 0; done < count; done += kMarkerChunk) {
    const int chunk = count - done < kMarkerChunk ? count - done : kMarkerChunk;
    for (int i = done; i < done + chunk; ++i) put_point_at(i);
    ps_put_int(static_cast<std::int16_t>(chunk));
    ps_put_int(state.marker_height);
    ps_put_int(state.marker_type);
    ps_put_string("marker\n");
  }
}

}  // namespace psdrv
