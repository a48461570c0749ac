// Fill patterns: how the interior of a fill is painted, as a tint of the
// fill colour or as a 16 x 16 bit pattern, turned in steps of 90 degrees.
#pragma once

namespace psdrv {

// The tint or pattern of the current interior and style, or nothing. Called
// by put_fill between its "gs " and the fill operator.
void put_fill_pattern();

}  // namespace psdrv
