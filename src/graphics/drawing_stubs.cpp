// Placeholder bodies until the drawing calls are written.
#include "graphics/drawing_handlers.h"

namespace psdrv {

void polyline() {}
void polyline_subpaths() {}
void polymarker() {}
void fill_area() {}
void fill_area_subpaths() {}
void filled_rectangle() {}
void curved_outline() {}
void curved_fill_area() {}
void drawing_primitive() {}
void set_clipping() {}

}  // namespace psdrv
