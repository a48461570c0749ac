// The installed image encoder as a user runs it: its help, and a colour
// picture taken as grey.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "psdrv_fixture.h"
#include "support/process.h"

namespace psdrv::host {
namespace {

namespace fs = std::filesystem;

using ImageEncoderCommand = PsdrvBinary;

TEST_F(ImageEncoderCommand, HelpShowsTheUsageAndTheInputs) {
  const test::ProcessResult r = test::run_process({PSDRV_IMAGE_ENCODER, "--help"}, 30);
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(r.output.rfind("usage: psdrv-image-encode [--planes N]", 0), 0u) << r.output;
  EXPECT_NE(r.output.find("PBM, PGM or PPM"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("16 bits are scaled to 8"), std::string::npos) << r.output;
}

// A PPM picture makes the image file of the PGM picture of its luminance,
// and a 16-bit PGM that of the same picture in 8 bits.
TEST_F(ImageEncoderCommand, ColourAndSixteenBitPicturesEncodeAsTheirGrey) {
  write_file(dir_ / "colour.ppm", std::string("P6 2 1 255\n") + std::string("\xff\0\0\0\0\xff", 6));
  write_file(dir_ / "grey.pgm", std::string("P5 2 1 255\n") + std::string("\x4c\x1d", 2));
  write_file(dir_ / "deep.pgm", std::string("P5 2 1 65535\n") + std::string("\x4c\x4c\x1d\x1d", 4));
  for (const char* picture : {"colour.ppm", "grey.pgm", "deep.pgm"}) {
    const test::ProcessResult r =
        test::run_process({PSDRV_IMAGE_ENCODER, "--planes", "8", (dir_ / picture).string(),
                           (dir_ / (std::string(picture) + ".img")).string()},
                          30);
    EXPECT_EQ(r.exit_status, 0) << picture << ": " << r.output;
  }
  const std::string grey = read_file(dir_ / "grey.pgm.img");
  ASSERT_FALSE(grey.empty());
  EXPECT_EQ(read_file(dir_ / "colour.ppm.img"), grey);
  EXPECT_EQ(read_file(dir_ / "deep.pgm.img"), grey);
}

}  // namespace
}  // namespace psdrv::host
