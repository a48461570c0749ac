// The picture reader of the image encoder, which makes the example's image
// files: every PBM and PGM form it accepts reads as the same picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plane_picture.h"

namespace psdrv::test {
namespace {

using encoder::GreyPicture;
using encoder::parse_pnm;

TEST(ImageEncoderPictures, PlainAndRawFormsReadAlike) {
  std::string error;
  // 3 x 2: black, white, black / white, black, black.
  const auto plain_bits = parse_pnm("P1\n# comment\n3 2\n101\n0 1 1\n", error);
  ASSERT_TRUE(plain_bits) << error;
  const auto raw_bits = parse_pnm(std::string("P4 3 2\n") + '\xA0' + '\x60', error);
  ASSERT_TRUE(raw_bits) << error;
  const auto plain_grey = parse_pnm("P2 3 2 255 0 255 0 255 0 0", error);
  ASSERT_TRUE(plain_grey) << error;
  const auto raw_grey = parse_pnm(std::string("P5 3 2 255\n") + std::string("\0\xFF\0\xFF\0\0", 6), error);
  ASSERT_TRUE(raw_grey) << error;
  for (const GreyPicture* p : {&*plain_bits, &*raw_bits, &*plain_grey, &*raw_grey}) {
    const encoder::PlanePicture planes = encoder::to_planes(*p, 1);
    EXPECT_EQ(planes.width(), 3);
    EXPECT_EQ(planes.height(), 2);
    EXPECT_EQ(planes.line(0, 0)[0], 0xA0);
    EXPECT_EQ(planes.line(0, 1)[0], 0x60);
  }
}

TEST(ImageEncoderPictures, GreyLevelsRoundToTheNearestOfThePlanes) {
  std::string error;
  const auto p = parse_pnm("P2 5 1 255 0 42 43 128 255", error);
  ASSERT_TRUE(p) << error;
  const encoder::PlanePicture planes = encoder::to_planes(*p, 2);  // levels 0, 85, 170, 255
  EXPECT_EQ(planes.grey(0, 0), 0U);
  EXPECT_EQ(planes.grey(1, 0), 0U);
  EXPECT_EQ(planes.grey(2, 0), 1U);
  EXPECT_EQ(planes.grey(3, 0), 2U);
  EXPECT_EQ(planes.grey(4, 0), 3U);
}

// A PPM picture is taken as grey, by the luminance of its pixels; samples
// of more than 8 bits are scaled to 8.
TEST(ImageEncoderPictures, ColourAndSixteenBitPicturesReadAsEightBitGrey) {
  struct Case {
    const char* name;
    std::string data;
    std::vector<int> samples;
    int max_value;
  };
  const Case cases[] = {
      {"plain PPM", "P3 3 1 255  255 0 0  0 0 255  255 255 255", {76, 29, 255}, 255},
      {"raw PPM", std::string("P6 3 1 255\n") + std::string("\xff\0\0\0\0\xff\xff\xff\xff", 9),
       {76, 29, 255}, 255},
      {"PPM of 4 bits", "P3 1 1 15  15 15 0", {13}, 15},
      {"plain PGM of 16 bits", "P2 3 1 1000  1000 500 0", {255, 128, 0}, 255},
      {"raw PGM of 16 bits", std::string("P5 3 1 65535\n") + std::string("\xff\xff\x80\x00\x00\x01", 6),
       {255, 128, 0}, 255},
      {"raw PGM of 9 bits", std::string("P5 2 1 511\n") + std::string("\x01\xff\x00\xff", 4),
       {255, 127}, 255},
      {"raw PPM of 16 bits",
       std::string("P6 1 1 65535\n") + std::string("\xff\xff\xff\xff\x00\x00", 6), {226}, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const auto picture = parse_pnm(c.data, error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(picture->samples, c.samples);
    EXPECT_EQ(picture->max_value, c.max_value);
  }
}

TEST(ImageEncoderPictures, FaultyFilesAreRefusedWithAReason) {
  for (const char* bad : {"", "P7 1 1 255 0", "P1 0 1", "P2 2 1 255 0", "P2 1 1 15 16", "P5 2 2 255\nab",
                          "P1 2 1 0 2", "P2 1 1 65536 0", "P3 1 1 255 0 0", "P5 1 1 1000\n\x03",
                          "P5 1 1 1000\n\x03\xe9", "P6 1 1 255\n\x01\x02"}) {
    std::string error;
    EXPECT_FALSE(parse_pnm(bad, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

}  // namespace
}  // namespace psdrv::test
