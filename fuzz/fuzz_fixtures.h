// Files that the fuzz targets put in place and the seed writer starts from:
// outline fonts in both forms, drawings to include in the forms programs
// write, and image files made by the encoder. Small and made in code, so
// that nothing binary is kept in the source tree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image_file_writer.h"
#include "plane_picture.h"

namespace psdrv::fuzz {

// A font program that defines name as a copy of a standard font.
inline std::string font_copy_code(const std::string& name, const char* base) {
  return "/" + name + " /" + base +
         " findfont dup length dict begin { 1 index /FID ne { def } { pop pop } ifelse } forall\n"
         "/FontName /" + name + " def currentdict end definefont pop\n";
}

inline std::string pfa_font(const std::string& name) {
  return "%!PS-AdobeFont-1.0: " + name + " 001.000\n" + font_copy_code(name, "Helvetica");
}

inline std::string pfb_segment(std::uint8_t type, const std::string& bytes) {
  std::string out = {static_cast<char>(0x80), static_cast<char>(type)};
  const auto length = static_cast<std::uint32_t>(bytes.size());
  for (int i = 0; i < 4; ++i) out += static_cast<char>((length >> (8 * i)) & 0xFF);
  return out + bytes;
}

// The eexec encryption of Type 1 fonts.
inline std::string eexec_encrypted(const std::string& plain) {
  std::uint16_t r = 55665;
  std::string out;
  for (char p : plain) {
    const auto c = static_cast<std::uint8_t>(static_cast<std::uint8_t>(p) ^ (r >> 8));
    out += static_cast<char>(c);
    r = static_cast<std::uint16_t>((c + r) * 52845u + 22719u);
  }
  return out;
}

// A .PFB file as Type 1 fonts are made: clear text, an encrypted data
// segment, the zeros and cleartomark, the end segment.
inline std::string pfb_font(const std::string& name) {
  std::string zeros;
  for (int i = 0; i < 8; ++i) zeros += std::string(64, '0') + "\n";
  return pfb_segment(1, "%!PS-AdobeFont-1.0: " + name + " 001.000\ncurrentfile eexec\n") +
         pfb_segment(2, eexec_encrypted("\x01\x02\x03\x04" + font_copy_code(name, "Courier") +
                                        "mark currentfile closefile\n")) +
         pfb_segment(1, "\n" + zeros + "cleartomark\n") + std::string("\x80\x03", 2);
}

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
  const std::string section = plain_drawing();
  std::string file = "\xC5\xD0\xD3\xC6";
  auto put32 = [&file](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put32(32);
  put32(static_cast<std::uint32_t>(section.size()));
  file += std::string(32 - file.size(), '\0');
  return file + section + std::string("\x00\xff\x04\x1a preview bytes", 18);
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
