// The picture reader of the image encoder, which makes the example's image
// files: every PBM and PGM form it accepts reads as the same picture.
#include <gtest/gtest.h>

#include <string>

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

TEST(ImageEncoderPictures, FaultyFilesAreRefusedWithAReason) {
  for (const char* bad : {"", "P3 1 1 255 0 0 0", "P1 0 1", "P2 2 1 255 0", "P2 1 1 15 16", "P5 2 2 255\nab",
                          "P1 2 1 0 2"}) {
    std::string error;
    EXPECT_FALSE(parse_pnm(bad, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

}  // namespace
}  // namespace psdrv::test
