// The flag bytes of a curved path are int_in read as bytes, one per point,
// each word's low byte first. A curve takes its start point and the three
// points after it: two control points and the end point, written with cto.
// A curve that the list cuts short is no curve: its points are joined by
// straight lines, so that no point is left on the printer's stack. The
// curve flag of a control point is not looked at: a curve starts only at a
// point on the path (a line's end or a curve's end point), since a new
// curve inside one would leave its points on the stack.
#include "graphics/curved_path.h"

#include <cstdint>

#include "core/driver_state.h"
#include "core/limits.h"
#include "graphics/colour.h"
#include "graphics/drawing_handlers.h"
#include "graphics/fills.h"
#include "graphics/point_lists.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

constexpr unsigned kCurveStart = 1;     // a cubic curve starts at this point
constexpr unsigned kSubpathStart = 2;   // this point starts a new sub-path
constexpr int kCurvePointsAfterStart = 3;

// The flag byte of point i. Points past the 256 bytes of int_in (a path of
// more than 256 points) have no flag byte and count as plain line points.
unsigned flag_byte(int i) {
  const int word = i / 2;
  if (word >= static_cast<int>(kMaxIntIn)) return 0;
  const auto bits = static_cast<std::uint16_t>(state.int_in[word]);
  return (i % 2 == 0 ? bits : bits >> 8) & 0xffu;
}

}  // namespace

void put_curve_path() {
  ps_put_string("np ");
  const int count = point_count();
  int pending = 0;
  for (int i = 0; i < count; ++i) {
    put_point_at(i);
    const unsigned flag = flag_byte(i);
    bool on_path = true;
    if (pending > 0) {
      --pending;
      if (pending == 0) {
        ps_put_string("cto\n");
      } else {
        on_path = false;  // a control point
      }
    } else {
      ps_put_string(i == 0 || (flag & kSubpathStart) != 0 ? "mto\n" : "lto\n");
    }
    if (on_path && (flag & kCurveStart) != 0 && i + kCurvePointsAfterStart < count) {
      pending = kCurvePointsAfterStart;
    }
  }
}

void curved_outline() {
  put_colour(kColourLine);
  put_curve_path();
  ps_put_string("stroke\n");
}

void curved_fill_area() {
  put_curve_path();
  put_fill(1);
}

}  // namespace psdrv
