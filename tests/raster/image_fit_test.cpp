// Where image_fit places an image: every combination of aspect ratio and
// whole multiples, the alignments, and the aspect conversions.
#include <gtest/gtest.h>

#include <string>

#include "core/driver_state.h"
#include "raster/image_fit.h"
#include "raster/image_fixture.h"

namespace psdrv::test {
namespace {

using encoder::ImageFileWriter;
using encoder::ImageHeader;

struct Placed {
  int left, top, width, height;
};

class ImageFit : public ImageTest {
 protected:
  // Places an image of lw x n pixels (pixel shape pw : ph) into r.
  Placed place(int lw, int n, const Rectangle& r, const ImageOptions& options, int pw = 1, int ph = 1) {
    ImageHeader h = header_of(lw, n);
    h.pixel_width = pw;
    h.pixel_height = ph;
    ImageFileWriter w;
    w.header(h);
    w.solid(false, (lw + 7) / 8);
    last_text = image_of(w.bytes(), r, options);
    return {state.place_left, state.place_top, state.place_right - state.place_left + 1,
            state.place_bottom - state.place_top + 1};
  }
  std::string last_text;
};

// A rectangle of 200 x 300 units and an image of 100 x 100 square pixels.
constexpr Rectangle kBox = {100, 200, 299, 499};

TEST_F(ImageFit, EveryCombinationOfAspectAndWholeMultiples) {
  struct Case {
    ImageOptions options;
    int width, height;
  };
  const Case cases[] = {
      {{0, 0, 0, 0, 0}, 200, 300},  // stretched to the rectangle
      {{0, 1, 0, 0, 0}, 200, 300},  // 200 is two whole widths
      {{0, 0, 1, 0, 0}, 200, 300},  // 300 is three whole heights
      {{0, 1, 1, 0, 0}, 200, 300},
      {{1, 0, 0, 0, 0}, 200, 200},  // aspect: the full width
      {{1, 1, 0, 0, 0}, 100, 100},  // 2 x 100 is not strictly less than 200
      {{1, 0, 1, 0, 0}, 100, 100},  // 200 high would be 200 wide, not less than 200
      {{1, 1, 1, 0, 0}, 200, 200},  // two whole widths, and their height two whole heights
  };
  for (const Case& c : cases) {
    const Placed p = place(100, 100, kBox, c.options);
    EXPECT_EQ(p.left, 100);
    EXPECT_EQ(p.top, 200);
    EXPECT_EQ(p.width, c.width) << c.options.aspect << c.options.whole_x << c.options.whole_y;
    EXPECT_EQ(p.height, c.height) << c.options.aspect << c.options.whole_x << c.options.whole_y;
  }
}

TEST_F(ImageFit, WholeMultiplesWithAspectBackOffWhenTheHeightIsTooTall) {
  // 100 x 50 pixels into 200 x 300 units: two whole widths want 100 high,
  // which fits; 40 x 100 pixels: five widths want 500 high, too tall, so the
  // height is three whole heights and the width follows from it.
  EXPECT_EQ(place(100, 50, kBox, {1, 1, 1, 0, 0}).height, 100);
  const Placed tall = place(40, 100, kBox, {1, 1, 1, 0, 0});
  EXPECT_EQ(tall.height, 300);
  EXPECT_EQ(tall.width, 120);
}

TEST_F(ImageFit, LargerImagesKeepTheirOwnSizeAndAreClipped) {
  const Placed p = place(100, 100, {100, 200, 149, 249}, {0, 1, 1, 0, 0});
  EXPECT_EQ(p.width, 100);
  EXPECT_EQ(p.height, 100);
  // The clip is the rectangle as given, its whole units.
  EXPECT_NE(last_text.find("gs 100 3050 150 3050 150 3100 100 3100 np mto lto lto lto clip save"),
            std::string::npos);
  EXPECT_NE(last_text.find("100 100 100 3000 translate scale"), std::string::npos);
}

TEST_F(ImageFit, PixelShapeEntersTheAspectRatio) {
  // Pixels twice as high as wide: 100 x 100 pixels are twice as high as wide.
  const Placed p = place(100, 100, kBox, {1, 0, 0, 0, 0}, 1, 2);
  EXPECT_EQ(p.width, 150);
  EXPECT_EQ(p.height, 300);
}

TEST_F(ImageFit, AlignmentShiftsThePlacedArea) {
  // 7 units free in each direction: centring moves by 3, the far side by 7.
  const Rectangle box = {100, 200, 206, 306};
  struct Case {
    std::int16_t horizontal, vertical;
    int left, top;
  };
  const Case cases[] = {
      {0, 0, 100, 200}, {1, 0, 103, 200}, {2, 0, 107, 200}, {0, 1, 100, 203},
      {0, 2, 100, 207}, {1, 1, 103, 203}, {2, 2, 107, 207},
      {3, 0, 103, 200},  // both horizontal bits: centring wins
      {4, 0, 100, 203},  // horizontal 4 reaches the vertical centre bit
  };
  for (const Case& c : cases) {
    const Placed p = place(100, 100, box, {0, 1, 1, c.horizontal, c.vertical});
    EXPECT_EQ(p.left, c.left) << c.horizontal << " " << c.vertical;
    EXPECT_EQ(p.top, c.top) << c.horizontal << " " << c.vertical;
    EXPECT_EQ(p.width, 100);
  }
}

TEST_F(ImageFit, CentringAnImageLargerThanTheRectangleMovesItBack) {
  // -7 units free: (-7) / 2 truncates toward zero, to -3.
  const Placed p = place(100, 100, {100, 200, 192, 292}, {0, 1, 1, 1, 1});
  EXPECT_EQ(p.left, 97);
  EXPECT_EQ(p.top, 197);
}

TEST_F(ImageFit, AspectConversionsRoundTwice) {
  state.img_line_width = 3;
  state.img_lines = 2;
  state.img_pixel_w = 3;
  state.img_pixel_h = 2;
  // 100 x 2 / 3 = 66.7 -> 67, then 67 x 2 / 3 = 44.7 -> 45.
  EXPECT_EQ(height_for_width(100), 45);
  // 100 x 3 / 2 = 150, then 150 x 3 / 2 = 225.
  EXPECT_EQ(width_for_height(100), 225);
  EXPECT_EQ(height_for_width(-100), -45);
  // Out of 16 bits, in either step.
  EXPECT_FALSE(width_for_height(20000).has_value());
  EXPECT_FALSE(height_for_width(40000).has_value());
}

}  // namespace
}  // namespace psdrv::test
