// A path is written as its points in reverse, the count of lines and the
// starting point, so that the preamble's path procedures can take them off
// the stack nearest first. Long lists go in chunks: the first starts the
// path, each later one continues it with addpath.
#include "graphics/point_lists.h"

#include "core/driver_state.h"
#include "core/limits.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

// Lists of fewer points than this go in one chunk, longer ones in chunks of
// kPathChunk points.
constexpr int kPathWholeBelow = 120;
constexpr int kPathChunk = 100;

constexpr int kPointBuffer = static_cast<int>(kMaxPtsIn);
constexpr int kIntBuffer = static_cast<int>(kMaxIntIn);

}  // namespace

Point point_at(int index) {
  if (index < 0 || index >= kPointBuffer) return Point{};
  return state.pts_in[index];
}

void put_point_at(int index) {
  const Point p = point_at(index);
  ps_put_point(p.x, p.y);
}

void put_rectangle_corners(std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1) {
  ps_put_point(x0, y0);
  ps_put_point(x1, y0);
  ps_put_point(x1, y1);
  ps_put_point(x0, y1);
}

int point_count() {
  const int n = state.control[kCtlPtsInCount];
  if (n < 0) return 0;
  return n < kPointBuffer ? n : kPointBuffer;
}

void put_path(int count, int first, const char* keyword) {
  const char* ending = keyword;
  for (int done = 0; done < count;) {
    const int remaining = count - done;
    const int chunk = remaining < kPathWholeBelow ? remaining : kPathChunk;
    const int start = first + done;
    for (int j = chunk - 1; j >= 1; --j) put_point_at(start + j);
    ps_put_int(static_cast<std::int16_t>(chunk - 1));
    put_point_at(start);
    ps_put_string(ending);
    ending = "addpath\n";
    done += chunk;
  }
}

void put_subpaths(int count, int first) {
  ps_put_string("np ");
  int words = state.control[kCtlIntInCount];
  if (words < 0) words = 0;
  if (words > kIntBuffer) words = kIntBuffer;
  // Each word gives the end of one sub-path; the host lists them last first.
  int start = 0;
  for (int i = words - 1; i >= 0; --i) {
    const int end = (state.int_in[i] >> 1) + 2;
    put_path(end - start, first + start, "dpath\n");
    start = end;
  }
  if (start != count) put_path(count - start, first + start, "dpath\n");
}

void put_path_or_subpaths(int count, int first) {
  if (state.subpath_mode == 1) {
    put_subpaths(count, first);
  } else {
    put_path(count, first, "path\n");
  }
}

}  // namespace psdrv
