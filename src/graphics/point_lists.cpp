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

namespace {

// The points from index from up to from + count - 1, the last first.
void put_points_nearest_first(int from, int count) {
  if (count <= 0) return;
  if (from >= 0 && from + count <= kPointBuffer) {
    ps_put_points_backwards(&state.pts_in[from], static_cast<std::size_t>(count));
    return;
  }
  for (int j = from + count - 1; j >= from; --j) put_point_at(j);
}

}  // namespace

void put_path(int count, int first, const char* keyword, ArrowTips tips) {
  const char* ending = keyword;
  for (int done = 0; done < count;) {
    const int remaining = count - done;
    const int chunk = remaining < kPathWholeBelow ? remaining : kPathChunk;
    const int start = first + done;
    const bool last_chunk = chunk == remaining;
    // The stop point of the end's head lies on the stack already, below
    // this chunk's points, where its last point would go.
    const int top = last_chunk && tips.end_on_stack ? chunk - 2 : chunk - 1;
    put_points_nearest_first(start + 1, top);
    ps_put_int(static_cast<std::int16_t>(chunk - 1));
    put_point_at(start);
    if (done == 0 && tips.begin_from >= 0) {
      put_point_at(tips.begin_from);
      ps_put_string("arrowhead ");
    }
    ps_put_string(ending);
    ending = "addpath\n";
    done += chunk;
  }
}

SubpathRuns::SubpathRuns(int count) : count_(count) {
  int words = state.control[kCtlIntInCount];
  if (words < 0) words = 0;
  if (words > kIntBuffer) words = kIntBuffer;
  word_ = words - 1;
}

bool SubpathRuns::next(PointRun* run) {
  if (done_) return false;
  int end = count_;
  if (word_ >= 0) {
    end = (state.int_in[word_] >> 1) + 2;
    --word_;
  } else {
    // What the boundaries leave is one more sub-path, if anything.
    done_ = true;
    if (start_ == count_) return false;
  }
  *run = PointRun{start_, end - start_};
  start_ = end;
  return true;
}

void put_subpaths(int count, int first) {
  ps_put_string("np ");
  SubpathRuns runs(count);
  for (PointRun run; runs.next(&run);) put_path(run.count, first + run.first, "dpath\n");
}

void put_path_or_subpaths(int count, int first) {
  if (state.subpath_mode == 1) {
    put_subpaths(count, first);
  } else {
    put_path(count, first, "path\n");
  }
}

}  // namespace psdrv
