// The pictures through cairo: the pixels of a PBM (P4) or PGM (P5) file in
// an image surface of 24-bit colour, painted across the page at 300 dpi.
// cairo finds by itself that they are black and white or grey, and writes
// them in 1 or 8 bits a pixel.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cairo_peers.h"

namespace psdrv::bench {
namespace {

struct Header {
  char kind = 0;  // '4' or '5'
  int width = 0, height = 0, max_value = 1;
  std::size_t data = 0;  // where the pixels start
};

// The header of a binary PBM or PGM file; kind 0 when it is neither.
Header read_header(const std::vector<std::uint8_t>& bytes) {
  Header h;
  if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '4' && bytes[1] != '5')) return h;
  std::size_t at = 2;
  const auto number = [&]() {
    while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\n' || bytes[at] == '\r' || bytes[at] == '\t')) ++at;
    int value = 0;
    while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9') value = value * 10 + (bytes[at++] - '0');
    return value;
  };
  h.width = number();
  h.height = number();
  if (bytes[1] == '5') h.max_value = number();
  h.data = at + 1;  // one white space ends the header
  const std::size_t line = bytes[1] == '4' ? static_cast<std::size_t>((h.width + 7) / 8) : static_cast<std::size_t>(h.width);
  if (h.width <= 0 || h.height <= 0 || h.max_value <= 0 || h.max_value > 255 ||
      h.data + line * static_cast<std::size_t>(h.height) > bytes.size()) {
    return h;
  }
  h.kind = static_cast<char>(bytes[1]);
  return h;
}

// The file's pixels in a new image surface; nullptr when it cannot be read.
cairo_surface_t* surface_of(const char* path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const Header h = read_header(bytes);
  if (h.kind == 0) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, h.width, h.height);
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char* rows = cairo_image_surface_get_data(surface);
  const std::uint8_t* in = bytes.data() + h.data;
  for (int y = 0; y < h.height; ++y) {
    auto* out = reinterpret_cast<std::uint32_t*>(rows + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride));
    if (h.kind == '4') {
      // A set bit is black, the leftmost pixel in the highest bit.
      for (int x = 0; x < h.width; ++x) out[x] = (in[x >> 3] >> (7 - (x & 7)) & 1) != 0 ? 0x000000u : 0xffffffu;
      in += (h.width + 7) / 8;
    } else {
      for (int x = 0; x < h.width; ++x) out[x] = 0x010101u * static_cast<std::uint32_t>(in[x] * 255 / h.max_value);
      in += h.width;
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

}  // namespace

int cairo_image(cairo_t* cr, const char* picture, int pages) {
  cairo_surface_t* image = surface_of(picture);
  if (image == nullptr) {
    std::fprintf(stderr, "psdrv_cairo: %s is not a binary PBM or PGM file\n", picture);
    return 1;
  }
  cairo_scale(cr, kPointsPerUnit, kPointsPerUnit);
  for (int page = 0; page < pages; ++page) {
    cairo_set_source_surface(cr, image, 0, 0);
    // One pixel a device dot, not smoothed: as the driver prints it.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_show_page(cr);
  }
  cairo_surface_destroy(image);
  return 0;
}

}  // namespace psdrv::bench
