// Writes an encapsulated drawing through cairo's PostScript surface, for the
// tests of included files: a page of width x height points, black all over
// but for a white square hole near its upper left corner (10 to 60 points
// from the left and from the top), so that a test can tell a placed drawing
// from a mirrored or turned one.
//
// usage: make_cairo_eps OUTPUT.EPS [WIDTH HEIGHT]      (200 x 100 points)
#include <cairo-ps.h>
#include <cairo.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: make_cairo_eps OUTPUT.EPS [WIDTH HEIGHT]\n");
    return 2;
  }
  const double width = argc == 4 ? std::atof(argv[2]) : 200;
  const double height = argc == 4 ? std::atof(argv[3]) : 100;
  cairo_surface_t* surface = cairo_ps_surface_create(argv[1], width, height);
  cairo_ps_surface_set_eps(surface, 1);
  cairo_ps_surface_restrict_to_level(surface, CAIRO_PS_LEVEL_2);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, 10, 10, 50, 50);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "make_cairo_eps: %s\n", cairo_status_to_string(status));
    return 1;
  }
  return 0;
}
