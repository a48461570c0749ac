// Curved paths: lines and cubic Bezier curves, with a flag byte per point.
#pragma once

namespace psdrv {

// "np " and the control[1] points of pts_in as a path of lines and curves:
// flag bit 0 starts a curve at the point, bit 1 a new sub-path.
void put_curve_path();

}  // namespace psdrv
