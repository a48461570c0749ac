// psdrv_cairo: the peer of psdrv_compare, a workload drawn through cairo's
// PostScript surface into OUTPUT.ps.
//
//   psdrv_cairo vector OUTPUT.ps [SCALE]
//   psdrv_cairo graphic-text OUTPUT.ps FONT_DIR [SCALE]
//   psdrv_cairo image OUTPUT.ps PICTURE [PAGES]      (a binary PBM or PGM file)
#include <cairo-ps.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cairo_peers.h"

namespace {

using namespace psdrv::bench;

int usage() {
  std::fprintf(stderr,
               "usage: psdrv_cairo vector OUTPUT.ps [SCALE]\n"
               "       psdrv_cairo graphic-text OUTPUT.ps FONT_DIR [SCALE]\n"
               "       psdrv_cairo image OUTPUT.ps PICTURE [PAGES]\n");
  return 2;
}

int scale_at(int argc, char** argv, int at) { return argc > at ? std::max(1, std::atoi(argv[at])) : 1; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string kind = argv[1];
  if (kind != "vector" && argc < 4) return usage();
  cairo_surface_t* surface = cairo_ps_surface_create(argv[2], kLetterWidth, kLetterHeight);
  cairo_t* cr = cairo_create(surface);
  int result = 2;
  if (kind == "vector") {
    result = cairo_vector(cr, scale_at(argc, argv, 3));
  } else if (kind == "graphic-text") {
    result = cairo_graphic_text(cr, argv[3], scale_at(argc, argv, 4));
  } else if (kind == "image") {
    result = cairo_image(cr, argv[3], scale_at(argc, argv, 4));
  } else {
    usage();
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "psdrv_cairo: %s\n", cairo_status_to_string(status));
    return 1;
  }
  return result;
}
