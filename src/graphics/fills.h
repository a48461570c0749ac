// Fill areas: the fill-area routine and the fill painter, shared by the
// fill opcodes and the drawing primitives.
#pragma once

#include <cstdint>

namespace psdrv {

// The first count points of pts_in as a fill area: the path (or its
// sub-paths) and put_fill. Nothing at all in writing mode 2 with a hollow
// interior and no perimeter.
void fill_shape(int count, std::int16_t outline_flag);

// Paints the path just written: fill colour, tint or pattern, even-odd fill
// and the perimeter; with outline_flag 1 the perimeter may take the line
// colour, width and type.
void put_fill(std::int16_t outline_flag);

// Writing mode 2 leaves a hollow interior unpainted.
bool interior_left_out();

}  // namespace psdrv
