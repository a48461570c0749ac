// The point-list writers shared by polylines, fill areas and the bar: one
// path in chunks the printer's operand stack can hold, or several sub-paths
// broken where int_in says.
#pragma once

#include <cstdint>

#include "core/call_arrays.h"

namespace psdrv {

// pts_in[index], or (0, 0) for an index outside the point buffer. Sub-path
// boundaries come from the host and may point anywhere; inside the buffer
// the points left by earlier calls are read.
Point point_at(int index);
// ps_put_point of point_at(index).
void put_point_at(int index);

// The arrowheads at the ends of a point list (see the preamble's
// arrowhead): the index of the point that the start's head points away
// from, or -1 for no head there; and whether the end's head was written
// before the list, which leaves the point where the line stops on the stack
// in place of the list's last point. That takes a list of two points or
// more.
struct ArrowTips {
  int begin_from = -1;
  bool end_on_stack = false;
};

// count points from pts_in[first] on, in chunks of all remaining points
// (fewer than 120) or 100; the first chunk ends with keyword, the others
// with "addpath\n". Nothing for count <= 0.
void put_path(int count, int first, const char* keyword, ArrowTips tips = {});
// "np " and the count points from pts_in[first] on as sub-paths, broken by
// the values of int_in (the last word first), each with "dpath\n".
void put_subpaths(int count, int first);
// put_subpaths after the sub-path opcodes, else put_path with "path\n".
void put_path_or_subpaths(int count, int first);

// One sub-path of a point list: count points (none, or fewer, when the
// host's boundaries say so) from pts_in[first] on.
struct PointRun {
  int first = 0;
  int count = 0;
};

// The sub-paths of the first count points in the order put_subpaths writes
// them, as the values of int_in break them (the last word first).
class SubpathRuns {
 public:
  explicit SubpathRuns(int count);
  // The next sub-path, or false when there is none left.
  bool next(PointRun* run);

 private:
  int count_;
  int word_;      // the int_in word that gives the next boundary
  int start_ = 0;
  bool done_ = false;
};

// The corners (x0, y0), (x1, y0), (x1, y1), (x0, y1) of a rectangle, in
// that order, as the filled rectangle and the clip rectangle write them.
void put_rectangle_corners(std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1);

// control[1] as the handlers use it: within 0 .. the point buffer.
int point_count();

}  // namespace psdrv
