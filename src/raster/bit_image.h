// Escape 23: a raster image from an image file, placed into a rectangle.
#pragma once

namespace psdrv {

// The handler of escape 23: int_in[0..4] the options, the file name from
// int_in[5] on, pts_in[0] and pts_in[1] the rectangle's upper-left and
// lower-right corners. Writes nothing when the file cannot be used.
void bit_image_escape();

// Writes the PostScript of the image whose header has been read.
void image_emit();

}  // namespace psdrv
