// Polylines (opcodes 6 and 136). The points go out as a path, in chunks the
// printer's operand stack can hold, or as the host's sub-paths; it is
// stroked, with round ends through rl when both ends are round, and a single
// round end drawn on top with rend. Two equal points are a dot.
//
// An arrowed line is the same path with the preamble's arrowhead at its
// flagged ends: the end's head before the path, the start's head just
// before the path takes its first point (see ps2.pre). The heads sit at the
// first point of the first sub-path and the last point of the last one, so
// the host's sub-paths stay apart, and no list of every point is built on
// the printer.
#include "core/driver_state.h"
#include "graphics/colour.h"
#include "graphics/drawing_handlers.h"
#include "graphics/point_lists.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

bool points_equal(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

// The nearest point of the run after point `from`, going by step (1 or -1),
// that lies elsewhere than point `from`; -1 when there is none. A head takes
// its direction from it.
int point_elsewhere(const PointRun& run, int from, int step) {
  const Point tip = point_at(from);
  for (int i = from + step; i >= run.first && i < run.first + run.count; i += step) {
    if (!points_equal(point_at(i), tip)) return i;
  }
  return -1;
}

// The outer sub-paths of an arrowed line: the first and the last that have
// points, and their places in the order SubpathRuns gives them.
struct OuterRuns {
  PointRun first;
  PointRun last;
  int first_place = -1;
  int last_place = -1;
};

OuterRuns outer_runs(int count) {
  OuterRuns outer;
  if (state.subpath_mode != 1) {
    if (count > 0) outer = OuterRuns{PointRun{0, count}, PointRun{0, count}, 0, 0};
    return outer;
  }
  SubpathRuns runs(count);
  int place = 0;
  for (PointRun run; runs.next(&run); ++place) {
    if (run.count <= 0) continue;
    if (outer.first_place < 0) {
      outer.first = run;
      outer.first_place = place;
    }
    outer.last = run;
    outer.last_place = place;
  }
  return outer;
}

void put_arrow_line(int count) {
  const OuterRuns outer = outer_runs(count);
  int begin_from = -1;
  bool end_on_stack = false;
  if (outer.first_place >= 0) {
    if (state.line_begin_style == kLineEndArrow) {
      begin_from = point_elsewhere(outer.first, outer.first.first, 1);
    }
    const int last = outer.last.first + outer.last.count - 1;
    const int end_from = state.line_end_style == kLineEndArrow ? point_elsewhere(outer.last, last, -1) : -1;
    if (end_from >= 0) {
      put_point_at(last);
      put_point_at(end_from);
      ps_put_string("arrowhead\n");
      end_on_stack = true;
    }
  }
  if (state.subpath_mode != 1) {
    put_path(count, 0, "path\n", ArrowTips{begin_from, end_on_stack});
  } else {
    ps_put_string("np ");
    SubpathRuns runs(count);
    int place = 0;
    for (PointRun run; runs.next(&run); ++place) {
      const ArrowTips tips{place == outer.first_place ? begin_from : -1,
                           place == outer.last_place && end_on_stack};
      put_path(run.count, run.first, "dpath\n", tips);
    }
  }
  ps_put_string("stroke\n");
}

void put_round_end(int index) {
  put_point_at(index);
  ps_put_string("rend\n");
}

void draw_polyline(std::int16_t subpath_mode) {
  state.subpath_mode = subpath_mode;
  const int count = point_count();
  // Without points there is nothing to draw: a bare stroke would draw the
  // path a fill left behind, and a round end has no point to sit on.
  if (count == 0) return;
  put_colour(kColourLine);
  const bool begin_round = state.line_begin_style == kLineEndRound;
  const bool end_round = state.line_end_style == kLineEndRound;
  const bool both_round = begin_round && end_round;
  if (state.line_begin_style == kLineEndArrow || state.line_end_style == kLineEndArrow) {
    put_arrow_line(count);
  } else if (count == 2 && points_equal(state.pts_in[0], state.pts_in[1])) {
    put_point_at(0);
    ps_put_string("dot\n");
  } else {
    put_path_or_subpaths(count, 0);
    ps_put_string(both_round ? "rl\n" : "stroke\n");
  }
  if (both_round) return;
  if (begin_round) put_round_end(0);
  if (end_round) put_round_end(count - 1);
}

}  // namespace

void polyline() { draw_polyline(0); }

void polyline_subpaths() { draw_polyline(1); }

}  // namespace psdrv
