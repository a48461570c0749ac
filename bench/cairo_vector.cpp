// The vector drawing through cairo: a path for each shape, stroked or
// filled in its colour.
#include "cairo_peers.h"
#include "workloads.h"

namespace psdrv::bench {
namespace {

class CairoCanvas final : public VectorCanvas {
 public:
  explicit CairoCanvas(cairo_t* cr) : cr_(cr) {
    cairo_scale(cr_, kPointsPerUnit, kPointsPerUnit);
    cairo_set_line_width(cr_, kVectorLineWidth);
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

int cairo_vector(cairo_t* cr, int scale) {
  CairoCanvas canvas(cr);
  draw_vector(scale, canvas);
  return 0;
}

}  // namespace psdrv::bench
