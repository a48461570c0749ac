// Image rules at their edges: the grey flag of word 8, which only a header
// of more than eight words holds (and only its bit 0), the host's points
// after an image, options given as any word other than 0, the fits whose
// comparisons meet a size exactly (with pixels whose shape makes the two
// roundings of an aspect conversion not come back to where they started),
// a file one line short, and a pattern of no bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/driver_state.h"
#include "raster/image_fixture.h"

namespace psdrv::test {
namespace {

using encoder::ImageFileWriter;
using encoder::ImageHeader;

class ImageEdgeCases : public ImageTest {
 protected:
  // The fast form's scan lines that escape 23 wrote for the file.
  std::string fast_scan_lines(const std::vector<std::uint8_t>& bytes) {
    const std::string text = image_of(bytes, {0, 0, 99, 99});
    const std::size_t start = text.find("]fstimg\n");
    const std::size_t end = text.rfind("restore gr ");
    if (start == std::string::npos || end == std::string::npos) return "<no image: " + text + ">";
    return text.substr(start + 8, end - start - 8);
  }
};

// A 4-plane image of one pixel whose value is 2 (planes 0, 1 and 3 set): a
// grey image writes the level 2, a colour image the grey map's 12 ("C");
// then the padding digit of the odd line.
TEST_F(ImageEdgeCases, TheGreyFlagIsBitZeroOfAWordEightThatTheHeaderHolds) {
  struct Case {
    const char* what;
    int header_words;
    std::uint16_t word8;  // written only for a header of 9 words
    const char* line;
  } cases[] = {
      {"grey flag set", 9, 1, "0 20\n"},
      {"an 8-word header after it: its word 8 is none", 8, 0, "0 C0\n"},
      {"word 8 without bit 0", 9, 0xFFFE, "0 C0\n"},
      {"word 8 of bit 0 among others", 9, 0x8001, "0 20\n"},
      {"grey flag clear", 9, 0, "0 C0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImageFileWriter w;
    for (int word : {1, c.header_words, 4, 1, 1, 1, 1, 1}) w.word(static_cast<std::uint16_t>(word));
    if (c.header_words == 9) w.word(c.word8);
    for (const bool black : {true, true, false, true}) w.solid(black, 1);
    const std::string text = image_of(w.bytes(), {0, 0, 9, 9});
    const std::size_t start = text.find("]grayimg\n");
    ASSERT_NE(start, std::string::npos) << text;
    EXPECT_EQ(text.substr(start + 9), std::string(c.line) + "restore gr ");
  }
}

// The header and the runs of an image are read into the driver's own
// scratch area, never into its copy of pts_in: after the image, pts_in holds
// the host's points as they came, in every form, so that a later call that
// reads points it was not given reads the host's.
TEST_F(ImageEdgeCases, AnImageLeavesTheHostsPointsInPtsIn) {
  const std::vector<std::int16_t> points = {100, 200, 739, 679, 11, 12, 13, 14};
  for (const int planes : {1, 2}) {
    for (const std::int16_t compact : {0, 1}) {
      SCOPED_TRACE(planes * 10 + compact);
      state.image_compact = compact;
      ImageHeader h = header_of(16, 2, planes, 4);
      h.header_words = 300;  // words past 8 are 0, as many as 292 of them
      ImageFileWriter w;
      w.header(h);
      for (int line = 0; line < 2; ++line) {
        for (int plane = 0; plane < planes; ++plane) {
          w.bits({0x5A});
          w.pattern(1, {1, 2, 3, 4});
        }
      }
      put_image(w.bytes());
      mark();
      call_with_points(kEscape, image_words({}, kImageFile), points, kBitImage);
      ASSERT_NE(since_mark(), "");
      for (std::size_t i = 0; i < points.size() / 2; ++i) {
        EXPECT_EQ(state.pts_in[i].x, points[2 * i]);
        EXPECT_EQ(state.pts_in[i].y, points[2 * i + 1]);
      }
    }
  }
  const std::string rectangle = written_by(114, {}, {});
  EXPECT_EQ(rectangle.substr(0, rectangle.find('\n') + 1), crlf("100 3099 739 3099 739 2620 100 2620 fa\n"))
      << "a filled rectangle without points of its own takes the image's corners";
}

// Pixels twice as high as wide (aspect only) or twice as wide as high (with
// whole multiples both ways); each rectangle is exactly as large as the
// comparison allows.
TEST_F(ImageEdgeCases, FitsWhoseComparisonsMeetTheRectangleExactly) {
  struct Case {
    const char* what;
    int pixel_width, pixel_height;
    ImageOptions options;
    Rectangle r;
    int width, height;
  } cases[] = {
      // The full height, 101, wants round(50.5) = 51 wide, as wide as the
      // rectangle: it is taken (the full width would want 102 high).
      {"aspect, the width for the full height is the rectangle's", 1, 2, {1, 0, 0, 0, 0}, {0, 0, 50, 100}, 51, 101},
      {"aspect, one unit narrower: the full width", 1, 2, {1, 0, 0, 0, 0}, {0, 0, 49, 100}, 50, 100},
      // Whole widths: 101 wants round(50.5) = 51 high, as high as the
      // rectangle: kept (from the height, the width would be 102).
      {"aspect and whole multiples, the height is the rectangle's", 2, 1, {1, 1, 1, 0, 0}, {0, 0, 100, 50}, 101, 51},
      {"aspect and whole multiples, one unit lower: from the height", 2, 1, {1, 1, 1, 0, 0}, {0, 0, 100, 49}, 100, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ImageHeader h = header_of(1, 1);
    h.pixel_width = c.pixel_width;
    h.pixel_height = c.pixel_height;
    ImageFileWriter w;
    w.header(h);
    w.solid(false, 1);
    EXPECT_NE(image_of(w.bytes(), c.r, c.options), "");
    EXPECT_EQ(state.place_right - state.place_left + 1, c.width);
    EXPECT_EQ(state.place_bottom - state.place_top + 1, c.height);
  }
}

// The three switches of escape 23 are on for every word but 0.
TEST_F(ImageEdgeCases, EveryWordButZeroSwitchesAnOptionOn) {
  ImageFileWriter w;
  w.header(header_of(100, 100));
  for (int line = 0; line < 100; ++line) w.solid(false, 13);
  put_image(w.bytes());
  struct Case {
    ImageOptions options;
    int width, height;  // of 100 x 100 pixels in 200 x 300 units
  } cases[] = {
      {{-1, 0, 0, 0, 0}, 200, 200}, {{2, 0, 0, 0, 0}, 200, 200},
      {{1, -1, 0, 0, 0}, 100, 100}, {{1, 256, 0, 0, 0}, 100, 100},
      {{1, 0, -1, 0, 0}, 100, 100}, {{1, 0, -32768, 0, 0}, 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.options.aspect) + " " + std::to_string(c.options.whole_x) + " " +
                 std::to_string(c.options.whole_y));
    EXPECT_NE(image({100, 200, 299, 499}, c.options), "");
    EXPECT_EQ(state.place_right - state.place_left + 1, c.width);
    EXPECT_EQ(state.place_bottom - state.place_top + 1, c.height);
  }
}

// A file that ends where a scan line would start owes the lines that are
// left: one white line stands for them, with a record only when it stands
// for more than one.
TEST_F(ImageEdgeCases, AFileThatEndsOneLineShortEndsInAWhiteLineWithoutARecord) {
  ImageFileWriter w;
  w.header(header_of(8, 2));
  w.solid(true, 1);
  EXPECT_EQ(fast_scan_lines(w.bytes()), "0 00\n0 ff\n");
}

// A pattern run covers its length times its repeats: with a pattern length
// of 0 it covers nothing and is read and dropped.
TEST_F(ImageEdgeCases, APatternRunOfPatternLengthZeroCoversNothing) {
  ImageFileWriter w;
  w.header(header_of(8, 1, 1, 0));
  w.raw({0x00, 0x05});  // a pattern run of five repeats of no bytes
  w.solid(true, 1);
  EXPECT_EQ(fast_scan_lines(w.bytes()), "0 00\n");
}

}  // namespace
}  // namespace psdrv::test
