// The three forms in which the scan lines of an image are written, one for
// each preamble procedure. a is the length of a plane line in bytes.
//   compact (decode): the runs of the file, nearly as they stand, for the
//     printer to expand;
//   fast (fstimg): each scan line expanded and written in hex, complemented;
//   grey (grayimg): the planes of each scan line combined into grey samples.
// Each writes exactly img_lines scan lines as the procedure counts them,
// replication records included, whatever the file holds.
#pragma once

#include <cstdint>

namespace psdrv {

// Up to this many planes a grey sample is one hex digit (4 bits); above, two.
inline constexpr int kNibbleSamplePlanes = 4;

void img_put_compact(std::uint16_t a);
void img_put_fast(std::uint16_t a);
void img_put_grey(std::uint16_t a);

// Parts of the grey form: the plane lines of one scan line into
// plane_buffer, and its pixels as hex digits.
void img_expand_planes(std::uint16_t a);
void img_put_grey_pixels(std::uint16_t a);

}  // namespace psdrv
