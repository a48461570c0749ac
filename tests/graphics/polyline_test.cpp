// Polylines (opcodes 6 and 136) and polymarkers (opcode 7).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/drawing_fixture.h"

namespace psdrv::test {
namespace {

using Polyline = DrawingTest;

const std::vector<std::int16_t> kBent = flat({{100, 100}, {200, 100}, {200, 300}});
const std::string kBentPath = "200 2999 200 3199 2 100 3199 path\n";
const std::vector<std::int16_t> kSame = flat({{100, 100}, {100, 100}});

struct EndCase {
  const char* name;
  std::int16_t begin, end;
  std::vector<std::int16_t> points;
  std::string expected;
};

TEST_F(Polyline, LineEnds) {
  const EndCase cases[] = {
      {"square", 0, 0, kBent, kBentPath + "stroke\n"},
      {"round both", 2, 2, kBent, kBentPath + "rl\n"},
      {"round start", 2, 0, kBent, kBentPath + "stroke\n100 3199 rend\n"},
      {"round end", 0, 2, kBent, kBentPath + "stroke\n200 2999 rend\n"},
      // The end's head comes first and leaves the point where the line stops
      // in place of the last point; the start's head takes the place of the
      // first point.
      {"round start, arrow end", 2, 1, kBent,
       "200 2999 200 3199 arrowhead\n200 3199 2 100 3199 path\nstroke\n100 3199 rend\n"},
      {"arrow start, round end", 1, 2, kBent,
       "200 2999 200 3199 2 100 3199 200 3199 arrowhead path\nstroke\n200 2999 rend\n"},
      {"arrows both", 1, 1, kBent,
       "200 2999 200 3199 arrowhead\n200 3199 2 100 3199 200 3199 arrowhead path\nstroke\n"},
      {"arrows point away from the nearest point elsewhere", 1, 1,
       flat({{100, 100}, {100, 100}, {200, 100}, {200, 300}, {200, 300}}),
       "200 2999 200 3199 arrowhead\n200 2999 200 3199 100 3199 4 100 3199 200 3199 arrowhead path\n"
       "stroke\n"},
      {"equal points, square", 0, 0, kSame, "100 3199 dot\n"},
      {"equal points, round both", 2, 2, kSame, "100 3199 dot\n"},
      {"equal points, round start", 2, 0, kSame, "100 3199 dot\n100 3199 rend\n"},
      {"equal points, arrow", 0, 1, kSame, "100 3199 1 100 3199 path\nstroke\n"},
      {"two different points", 0, 0, flat({{100, 100}, {100, 101}}), "100 3198 1 100 3199 path\nstroke\n"},
      {"one point", 0, 0, flat({{100, 100}}), "0 100 3199 path\nstroke\n"},
      {"one point, round start", 2, 0, flat({{100, 100}}), "0 100 3199 path\nstroke\n100 3199 rend\n"},
      {"one point, arrows", 1, 1, flat({{100, 100}}), "0 100 3199 path\nstroke\n"},
      // No points: nothing to draw, whatever the line ends.
      {"no points", 0, 0, {}, ""},
      {"no points, round both", 2, 2, {}, ""},
      {"no points, round start", 2, 0, {}, ""},
      {"no points, arrows", 1, 1, {}, ""},
  };
  for (const EndCase& k : cases) {
    SCOPED_TRACE(k.name);
    set(kLineEnds, {k.begin, k.end});
    EXPECT_EQ(draw(kPolyline, k.points), crlf(k.expected));
  }
}

// Point i (from 1) of the long lines: all distinct.
std::string long_point(int i) { return pt(i, 2 * i); }
std::vector<std::int16_t> long_line(int count) {
  std::vector<std::int16_t> words;
  for (int i = 1; i <= count; ++i) {
    words.push_back(static_cast<std::int16_t>(i));
    words.push_back(static_cast<std::int16_t>(2 * i));
  }
  return words;
}
// Points last down to first + 1, the count of lines, then the first point.
std::string chunk(int first, int last, const char* keyword) {
  std::string text;
  for (int i = last; i > first; --i) text += long_point(i);
  return text + std::to_string(last - first) + " " + long_point(first) + keyword;
}

TEST_F(Polyline, LongLinesGoInChunks) {
  struct Case {
    int count;
    std::string path;
  };
  const Case cases[] = {
      {119, chunk(1, 119, "path\n")},
      {120, chunk(1, 100, "path\n") + chunk(101, 120, "addpath\n")},
      {219, chunk(1, 100, "path\n") + chunk(101, 219, "addpath\n")},
      {220, chunk(1, 100, "path\n") + chunk(101, 200, "addpath\n") + chunk(201, 220, "addpath\n")},
      {250, chunk(1, 100, "path\n") + chunk(101, 200, "addpath\n") + chunk(201, 250, "addpath\n")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.count);
    EXPECT_EQ(draw(kPolyline, long_line(k.count)), crlf(k.path + "stroke\n"));
  }
}

// Ten points (10, 1) to (100, 10), and point i (from 1) of them as written.
std::vector<std::int16_t> ten_points() {
  std::vector<std::int16_t> ten;
  for (int i = 1; i <= 10; ++i) {
    ten.push_back(static_cast<std::int16_t>(10 * i));
    ten.push_back(static_cast<std::int16_t>(i));
  }
  return ten;
}
std::string tenth_point(int i) { return pt(10 * i, i); }

TEST_F(Polyline, SubpathsFollowTheIntegerWordsLastFirst) {
  const std::vector<std::int16_t> ten = ten_points();
  auto points = [](int first, int last, const char* keyword) {
    std::string text;
    for (int i = last; i > first; --i) text += tenth_point(i);
    return text + std::to_string(last - first) + " " + tenth_point(first) + keyword;
  };
  auto sub = [&points](int first, int last) { return points(first, last, "dpath\n"); };
  struct Case {
    const char* name;
    std::vector<std::int16_t> words;
    std::string expected;
  };
  const Case cases[] = {
      {"one break", {6}, "np " + sub(1, 5) + sub(6, 10)},
      {"odd word rounds down", {7}, "np " + sub(1, 5) + sub(6, 10)},
      {"two breaks, last word first", {14, 6}, "np " + sub(1, 5) + sub(6, 9) + sub(10, 10)},
      {"break at the last point", {16}, "np " + sub(1, 10)},
      {"empty sub-path", {6, 6}, "np " + sub(1, 5) + sub(6, 10)},
      {"backwards break moves the start", {2, 6}, "np " + sub(1, 5) + sub(4, 10)},
      {"break at the start", {-4}, "np " + sub(1, 10)},
      {"negative word keeps its sign", {-2}, "np " + sub(1, 1) + sub(2, 10)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(draw(kPolylineSubpaths, ten, k.words), crlf(k.expected + "stroke\n"));
  }
  set(kLineEnds, {2, 2});
  EXPECT_EQ(draw(kPolylineSubpaths, ten, {6}), crlf("np " + sub(1, 5) + sub(6, 10) + "rl\n"));
  EXPECT_EQ(draw(kPolyline, ten, {6}), crlf(points(1, 10, "path\n") + "rl\n"))
      << "opcode 6 ignores the sub-path words";
  EXPECT_EQ(draw(kPolylineSubpaths, kSame, {}), crlf("100 3199 dot\n")) << "equal points are a dot";
}

TEST_F(Polyline, LongArrowedLinesGoInChunks) {
  set(kLineEnds, {1, 1});
  // 250 points: the end's head, then chunks of 100, 100 and 50 points; the
  // last chunk leaves out its last point, whose place the head's stop point
  // takes.
  std::string last_chunk;
  for (int i = 249; i > 201; --i) last_chunk += long_point(i);
  last_chunk += "49 " + long_point(201) + "addpath\n";
  const std::string first_chunk = chunk(1, 100, "path\n");
  const std::string with_head =
      first_chunk.substr(0, first_chunk.size() - 5) + long_point(2) + "arrowhead path\n";
  EXPECT_EQ(draw(kPolyline, long_line(250)),
            crlf(long_point(250) + long_point(249) + "arrowhead\n" + with_head +
                 chunk(101, 200, "addpath\n") + last_chunk + "stroke\n"));
}

TEST_F(Polyline, ArrowedSubpathsStayApart) {
  const std::vector<std::int16_t> ten = ten_points();
  auto sub = [](int first, int last, bool begin_head, bool end_head) {
    std::string text;
    for (int i = end_head ? last - 1 : last; i > first; --i) text += tenth_point(i);
    text += std::to_string(last - first) + " " + tenth_point(first);
    if (begin_head) text += tenth_point(first + 1) + "arrowhead ";
    return text + "dpath\n";
  };
  const std::string end_head = tenth_point(10) + tenth_point(9) + "arrowhead\n";
  struct Case {
    const char* name;
    std::int16_t begin, end;
    std::vector<std::int16_t> words;
    std::string expected;
  };
  const Case cases[] = {
      {"one sub-path, start", 1, 0, {}, "np " + sub(1, 10, true, false)},
      {"two sub-paths, both ends", 1, 1, {6},
       end_head + "np " + sub(1, 5, true, false) + sub(6, 10, false, true)},
      {"a last sub-path of one point has no head", 0, 1, {14, 6},
       "np " + sub(1, 5, false, false) + sub(6, 9, false, false) + sub(10, 10, false, false)},
      // The boundaries 10 and 0 give the points 1 to 10 twice, around a
      // sub-path of no points: a head on the first, the other on the last.
      {"the same points twice", 1, 1, {-4, 16},
       end_head + "np " + sub(1, 10, true, false) + sub(1, 10, false, true)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    set(kLineEnds, {k.begin, k.end});
    EXPECT_EQ(draw(kPolylineSubpaths, ten, k.words), crlf(k.expected + "stroke\n"));
  }
}

TEST_F(Polyline, LineColourIsSelectedFirst) {
  set(kLineColour, {2});
  EXPECT_EQ(draw(kPolyline, kBent), crlf("2 sci\n" + kBentPath + "stroke\n"));
  EXPECT_EQ(draw(kPolyline, kBent), crlf(kBentPath + "stroke\n"));
  set(kLineColour, {3});
  EXPECT_EQ(draw(kPolyline, {}), "") << "an empty polyline writes nothing, not even its colour";
  EXPECT_EQ(draw(kPolyline, kBent), crlf("3 sci\n" + kBentPath + "stroke\n"));
}

using Polymarker = DrawingTest;

TEST_F(Polymarker, PointsCountHeightAndType) {
  EXPECT_EQ(draw(kPolymarker, flat({{100, 3099}, {300, 2899}})), crlf("100 200 300 400 2 32 3 marker\n"));
  set(kMarkerType, {5});
  set_points(kMarkerHeight, {0, 100});
  EXPECT_EQ(draw(kPolymarker, flat({{10, 20}})), crlf("10 3279 1 100 5 marker\n"));
}

TEST_F(Polymarker, LongListsGoInMarkerCallsOfAHundredPoints) {
  auto markers = [](int first, int last) {
    std::string text;
    for (int i = first; i <= last; ++i) text += long_point(i);
    return text + std::to_string(last - first + 1) + " 32 3 marker\n";
  };
  EXPECT_EQ(draw(kPolymarker, long_line(100)), crlf(markers(1, 100)));
  EXPECT_EQ(draw(kPolymarker, long_line(101)), crlf(markers(1, 100) + markers(101, 101)));
  EXPECT_EQ(draw(kPolymarker, long_line(250)),
            crlf(markers(1, 100) + markers(101, 200) + markers(201, 250)));
}

TEST_F(Polymarker, NoPointsWritesOnlyTheColour) {
  EXPECT_EQ(draw(kPolymarker, {}), "");
  set(kMarkerColour, {2});
  EXPECT_EQ(draw(kPolymarker, {}), crlf("2 sci\n"));
  EXPECT_EQ(draw(kPolymarker, flat({{0, 0}})), crlf("0 3299 1 32 3 marker\n"));
}

}  // namespace
}  // namespace psdrv::test
