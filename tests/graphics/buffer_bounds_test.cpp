// The drawing calls never read outside the call buffers: sub-path breaks and
// curve flags that reach past them read (0, 0) and 0, while inside the
// buffers what earlier calls left is read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/driver_state.h"
#include "graphics/drawing_fixture.h"
#include "graphics/drawing_handlers.h"
#include "graphics/point_lists.h"

namespace psdrv::test {
namespace {

using BufferBounds = DrawingTest;

std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The word 14 breaks after 14 / 2 + 2 = 9 points, but the call brings only three. Slots 3 to 8
// therefore still hold the markers' points. Points are written last to first, with the number of
// points before the final one, here 8, ahead of it.
TEST_F(BufferBounds, SubpathPastTheCallsPointsReadsTheEarlierCallsPoints) {
  std::vector<std::int16_t> earlier;
  for (int i = 0; i < 10; ++i) {
    earlier.push_back(static_cast<std::int16_t>(i));
    earlier.push_back(static_cast<std::int16_t>(100 + i));
  }
  draw(kPolymarker, earlier);
  auto p = [](int i) { return pt(i, 100 + i); };
  auto q = [](int i) { return pt(500 + i, 600 + i); };
  const std::string text = draw(kPolylineSubpaths, flat({{500, 600}, {501, 601}, {502, 602}}), {14});
  EXPECT_EQ(text, crlf("np " + p(8) + p(7) + p(6) + p(5) + p(4) + p(3) + q(2) + q(1) + "8 " + q(0) +
                       "dpath\nstroke\n"));
}

TEST_F(BufferBounds, SubpathPastThePointBufferReadsZeroPoints) {
  std::vector<std::int16_t> full;
  for (int i = 0; i < 2048; ++i) {
    // x starts at 1, so no point in the buffer is (0, 0), and the zero points read past its end
    // can be told from real ones.
    full.push_back(static_cast<std::int16_t>(i + 1));
    full.push_back(static_cast<std::int16_t>(i % 1000));
  }
  draw(kPolymarker, full);
  // The break at 2052 points: 20 chunks of 100 and a last one of 52.
  const std::string text = draw(kPolylineSubpaths, flat({{7, 7}, {8, 8}}), {4100});
  // The last chunk covers slots 2000 to 2051. The buffer ends at 2047, so four zero points come
  // first, then 47 real ones. That makes the 51 written before slot 2000.
  std::string last_chunk = repeat("0 3299 ", 4);
  for (int i = 2047; i > 2000; --i) last_chunk += pt(i + 1, i % 1000);
  last_chunk += "51 " + pt(2001, 2000 % 1000) + "addpath\nstroke\n";
  const std::string tail = crlf(last_chunk);
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  std::string first_chunk = "np ";
  for (int i = 99; i > 1; --i) first_chunk += pt(i + 1, i % 1000);
  // Slots 0 and 1 hold the second call's own points, and the rest of the chunk is left from the
  // markers.
  first_chunk = crlf(first_chunk + pt(8, 8) + "99 " + pt(7, 7) + "dpath\n");
  EXPECT_EQ(text.substr(0, first_chunk.size()), first_chunk);
  std::size_t addpaths = 0;
  for (std::size_t at = text.find("addpath"); at != std::string::npos; at = text.find("addpath", at + 1)) ++addpaths;
  // 2052 points make 21 chunks. The first ends in dpath and starts the path; the 20 after it
  // extend it.
  EXPECT_EQ(addpaths, 20u);
}

TEST_F(BufferBounds, SubpathBeforeTheFirstPointReadsZeroPoints) {
  // -20 ends a sub-path at -8: nothing is drawn for it, and the rest starts
  // there, eight points before the buffer.
  const std::string text = draw(kPolylineSubpaths, flat({{500, 600}, {501, 601}, {502, 602}}), {-20});
  // -20 / 2 + 2 = -8, so the rest runs from slot -8 to slot 2, eleven points. Ten stand before the
  // count: three real ones and seven zeros. The eighth zero follows it.
  EXPECT_EQ(text, crlf("np " + pt(502, 602) + pt(501, 601) + pt(500, 600) + repeat("0 3299 ", 7) + "10 0 3299 " +
                       "dpath\nstroke\n"));
}

TEST_F(BufferBounds, CurvePointsPastTheFlagBytesAreLinePoints) {
  // Every flag byte starts a sub-path; the points' x, 514, is the word
  // 0x0202 too, so flags read past int_in would also start sub-paths.
  std::vector<std::int16_t> points;
  for (int i = 0; i < 300; ++i) {
    points.push_back(514);
    points.push_back(0);
  }
  // One flag byte goes with each point, so 128 words cover 256 points. The other 44 have no flag
  // and are joined by lines.
  const std::vector<std::int16_t> flags(128, 0x0202);
  EXPECT_EQ(draw(kCurvedOutline, points, flags),
            crlf("np " + repeat("514 3299 mto\n", 256) + repeat("514 3299 lto\n", 44) + "stroke\n"));
}

TEST_F(BufferBounds, CurveFlagsLeftByAnEarlierCallAreRead) {
  // Leaves a 1 in the third word. The curve call overwrites only the first word, so flag byte 4 is
  // still 1: point 4 is reached by a line and starts a curve through points 5, 6 and 7.
  call(kNothing, {0, 0, 1, 0});
  const auto eight = flat({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}});
  EXPECT_EQ(draw(kCurvedOutline, eight, {0}),
            crlf("np 0 3299 mto\n1 3299 lto\n2 3299 lto\n3 3299 lto\n4 3299 lto\n"
                 "5 3299 6 3299 7 3299 cto\nstroke\n"));
}

TEST_F(BufferBounds, CountsOutsideTheBuffersAreCut) {
  struct Case {
    const char* name;
    // The handlers are run directly with counts placed in the control words, so the cut has to
    // happen in the handlers themselves.
    void (*handler)();
    std::int16_t points, words;
    std::string expected;
  };
  // A fill still writes this ending when its path is empty, unlike the polyline and marker cases,
  // which write nothing at all.
  const std::string fill = "gs gs eofill gr deflin closepath stroke gr\n";
  const Case cases[] = {
      {"polyline, negative points", polyline, -5, 0, ""},
      {"sub-path polyline, negative points", polyline_subpaths, -5, 1, ""},
      {"polymarker, negative points", polymarker, -5, 0, ""},
      {"fill area, negative points", fill_area, -5, 0, ""},
      {"sub-path fill area, negative points and words", fill_area_subpaths, -1, -1, "np " + fill},
      {"sub-path fill area, negative words", fill_area_subpaths, 2, -3, "np 0 3299 1 0 3299 dpath\n" + fill},
      {"curved outline, negative points", curved_outline, -5, 0, "np stroke\n"},
      {"polymarker, too many points", polymarker, 5000, 0,
       repeat(repeat("0 3299 ", 100) + "100 32 3 marker\n", 20) + repeat("0 3299 ", 48) + "48 32 3 marker\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Clears what earlier cases and calls left, since the expected text is built from zero points
    // alone. 5000 markers are cut to 2048: 20 groups of 100 and one of 48.
    for (Point& p : state.pts_in) p = Point{};
    state.control[kCtlPtsInCount] = k.points;
    state.control[kCtlIntInCount] = k.words;
    EXPECT_EQ(run(k.handler), crlf(k.expected));
  }
}

// With no points to write, the operator name passed in must be left out too; on its own it would
// reach the printer without operands.
TEST_F(BufferBounds, PathWritersTakeNoNegativeCounts) {
  mark();
  put_path(-3, 0, "path\n");
  put_path(0, 0, "path\n");
  EXPECT_EQ(since_mark(), "");
}

}  // namespace
}  // namespace psdrv::test
