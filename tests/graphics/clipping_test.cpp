// Clipping (opcode 129), its report in the extended inquiry, and put_clip.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/driver_state.h"
#include "graphics/clipping.h"
#include "graphics/drawing_fixture.h"

namespace psdrv::test {
namespace {

class Clipping : public DrawingTest {
 protected:
  std::int16_t reported_clip() {
    HostCall c = call(kExtendedInquiry, {1});
    mark();
    return c.int_out[19];
  }
  std::string clip(std::int16_t on, std::vector<std::int16_t> corners) {
    return draw(kClipping, std::move(corners), {on});
  }
};

const std::string kRectangle = "100 3199 500 3199 500 2899 100 2899 np mto lto lto lto clip np\n";

TEST_F(Clipping, OnInstallsTheRectangle) {
  EXPECT_EQ(reported_clip(), 0);
  EXPECT_EQ(clip(1, flat({{100, 100}, {500, 400}})), crlf("greset " + kRectangle));
  EXPECT_EQ(reported_clip(), 1);
  EXPECT_EQ(clip(7, flat({{500, 400}, {100, 100}})),
            crlf("greset 500 2899 100 2899 100 3199 500 3199 np mto lto lto lto clip np\n"))
      << "any nonzero word is on; the corners are not sorted";
  EXPECT_EQ(state.clip_on, 1);
}

TEST_F(Clipping, EveryCallResetsTheGraphicsStateFirst) {
  clip(1, flat({{100, 100}, {500, 400}}));
  EXPECT_EQ(clip(1, flat({{0, 0}, {10, 10}})),
            crlf("greset 0 3299 10 3299 10 3289 0 3289 np mto lto lto lto clip np\n"));
}

TEST_F(Clipping, OffWritesOnlyGresetAndKeepsTheCorners) {
  clip(1, flat({{100, 100}, {500, 400}}));
  EXPECT_EQ(clip(0, {}), "greset ");
  EXPECT_EQ(reported_clip(), 0);
  // Off with corners of its own, and off after a drawing left its points.
  EXPECT_EQ(clip(0, flat({{7, 8}, {9, 10}})), "greset ");
  draw(kPolyline, flat({{1, 2}, {3, 4}}));
  EXPECT_EQ(clip(0, {}), "greset ");
  EXPECT_EQ(state.clip_x0, 100);
  EXPECT_EQ(state.clip_y0, 100);
  EXPECT_EQ(state.clip_x1, 500);
  EXPECT_EQ(state.clip_y1, 400);
}

TEST_F(Clipping, PutClipWritesTheRectangleOnlyWhileOn) {
  EXPECT_EQ(run(put_clip), "");
  clip(1, flat({{100, 100}, {500, 400}}));
  EXPECT_EQ(run(put_clip), crlf(kRectangle));
  clip(0, {});
  EXPECT_EQ(run(put_clip), "");
}

TEST_F(Clipping, ColourIsSelectedAgainAfterGreset) {
  set(kLineColour, {2});
  draw(kPolyline, flat({{0, 0}, {1, 1}}));
  EXPECT_EQ(clip(1, flat({{100, 100}, {500, 400}})), crlf("greset " + kRectangle));
  EXPECT_EQ(draw(kPolyline, flat({{0, 0}, {1, 1}})), crlf("2 sci\n1 3298 1 0 3299 path\nstroke\n"));
  // Off: the next output follows greset on the same line.
  call_with_points(kClipping, {0}, {});
  call_with_points(kPolyline, {}, flat({{0, 0}, {1, 1}}));
  EXPECT_EQ(since_mark(), crlf("greset 2 sci\n1 3298 1 0 3299 path\nstroke\n"));
}

}  // namespace
}  // namespace psdrv::test
