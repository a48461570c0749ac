// The peer of the benchmarks: the workloads drawn through cairo's
// PostScript surface, as a user of cairo would draw them. Each returns 0, or
// prints why it could not draw and returns 1.
#pragma once

#include <cairo.h>

namespace psdrv::bench {

// Letter in points; the workloads' device units are 1/300 inch.
inline constexpr double kLetterWidth = 612;
inline constexpr double kLetterHeight = 792;
inline constexpr double kPointsPerUnit = 72.0 / 300.0;

// The vector drawing, in the same shapes, colours and width.
int cairo_vector(cairo_t* cr, int scale);
// The graphic-text lines in the URW fonts of font_dir, through FreeType:
// the same strings, faces, styles, sizes and positions.
int cairo_graphic_text(cairo_t* cr, const char* font_dir, int scale);
// The picture of a PBM or PGM file as an image surface of its pixels,
// painted over the whole page at 300 dpi on each of pages pages.
int cairo_image(cairo_t* cr, const char* picture, int pages);

}  // namespace psdrv::bench
