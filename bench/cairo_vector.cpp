// The peer of the vector workload: the same drawing through cairo's
// PostScript surface, written as a user of cairo would write it.
//
//   psdrv_cairo_vector OUTPUT.ps [SCALE]
#include <cairo-ps.h>
#include <cairo.h>

#include <cstdio>
#include <cstdlib>

#include "workloads.h"

namespace {

using psdrv::bench::kPalette;

// Letter in points; the drawing's device units are 1/300 inch.
constexpr double kLetterWidth = 612;
constexpr double kLetterHeight = 792;
constexpr double kPointsPerUnit = 72.0 / 300.0;

class CairoCanvas final : public psdrv::bench::VectorCanvas {
 public:
  explicit CairoCanvas(cairo_t* cr) : cr_(cr) {
    cairo_scale(cr_, kPointsPerUnit, kPointsPerUnit);
    cairo_set_line_width(cr_, psdrv::bench::kVectorLineWidth);
  }
  void polyline(int colour, std::span<const std::int16_t> xy) override {
    path(xy);
    set_colour(colour);
    cairo_stroke(cr_);
  }
  void polygon(int colour, std::span<const std::int16_t> xy) override {
    path(xy);
    cairo_close_path(cr_);
    set_colour(colour);
    cairo_fill_preserve(cr_);
    cairo_stroke(cr_);
  }
  void filled_circle(int colour, int x, int y, int radius) override {
    cairo_new_path(cr_);
    cairo_arc(cr_, x, y, radius, 0, 2 * 3.14159265358979323846);
    set_colour(colour);
    cairo_fill(cr_);
  }
  void end_page() override { cairo_show_page(cr_); }

 private:
  void path(std::span<const std::int16_t> xy) {
    cairo_new_path(cr_);
    cairo_move_to(cr_, xy[0], xy[1]);
    for (std::size_t i = 2; i + 1 < xy.size(); i += 2) cairo_line_to(cr_, xy[i], xy[i + 1]);
  }
  void set_colour(int colour) {
    const std::int16_t* rgb = kPalette[colour];
    cairo_set_source_rgb(cr_, rgb[0] / 1000.0, rgb[1] / 1000.0, rgb[2] / 1000.0);
  }

  cairo_t* cr_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: psdrv_cairo_vector OUTPUT.ps [SCALE]\n");
    return 2;
  }
  const int scale = argc > 2 ? std::atoi(argv[2]) : 1;
  cairo_surface_t* surface = cairo_ps_surface_create(argv[1], kLetterWidth, kLetterHeight);
  cairo_t* cr = cairo_create(surface);
  CairoCanvas canvas(cr);
  psdrv::bench::draw_vector(scale, canvas);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "psdrv_cairo_vector: %s\n", cairo_status_to_string(status));
    return 1;
  }
  return 0;
}
