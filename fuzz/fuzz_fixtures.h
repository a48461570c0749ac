// Files that the fuzz targets put in place and the seed writer starts from:
// outline fonts in both forms (tests/support/font_programs.h), drawings to
// include in the forms programs write, and image files made by the encoder. Small and made in code, so
// that nothing binary is kept in the source tree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image_file_writer.h"
#include "plane_picture.h"
#include "support/dos_eps.h"
#include "support/font_programs.h"

namespace psdrv::fuzz {

using test::eexec_encrypted;
using test::font_copy_code;
using test::pfa_font;
using test::pfb_font;
using test::pfb_segment;

// A small drawing with its bounding box in the first lines.
inline std::string plain_drawing() {
  return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 200 100\n%%EndComments\n"
         "newpath 0 0 moveto 200 0 lineto 200 100 lineto 0 100 lineto closepath fill\n"
         "/showpage { } def initgraphics erasepage 1 0 0 setrgbcolor\n"
         "1 2549 2550 3300 false YAXMATINI 684 864 0 1 /letter YAXINIDOC\n"
         "showpage\n%%EOF\n";
}

// The same with the box at the end, which is looked for in the last 1024
// bytes of a file of at least that size.
inline std::string atend_drawing() {
  return "%!PS-Adobe-2.0 EPSF-1.2\n%%BoundingBox: (atend)\n%%EndComments\n"
         "newpath 10 10 moveto 90 90 lineto stroke\n%" + std::string(1100, 'x') +
         "\n%%Trailer\n%%BoundingBox: 0 0 100 100\n%%EOF\n";
}

// A drawing behind the binary header of encapsulated files for DOS, with a
// preview after its section.
inline std::string binary_header_drawing() {
  return test::with_binary_header(plain_drawing(), std::string("\x00\xff\x04\x1a preview bytes", 18));
}

// An image of a few grey or black shapes, as the encoder writes it.
inline std::vector<std::uint8_t> picture_file(int width, int height, int planes,
                                              const encoder::EncodeOptions& options = {}) {
  encoder::PlanePicture picture(width, height, planes);
  const unsigned top = (1u << planes) - 1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (planes == 1) {
        picture.set_bit(0, x, y, (x / 8 + y / 8) % 2 == 0 || x == y);
      } else {
        picture.set_grey(x, y, static_cast<unsigned>(x * (top + 1) / width) % (top + 1));
      }
    }
  }
  return encoder::encode_picture(picture, options);
}

}  // namespace psdrv::fuzz
