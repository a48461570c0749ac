// Escape 23 as the host calls it: the text around the scan lines, byte for
// byte, the options, the escape 32 values, and every image file that is
// refused without a byte of output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/driver_state.h"
#include "raster/image_fixture.h"

namespace psdrv::test {
namespace {

using encoder::ImageFileWriter;
using encoder::ImageHeader;
using encoder::PlanePicture;

// A white image of this size: every scan line one white solid run (or a
// bit string of white bytes past 127).
std::vector<std::uint8_t> white_image(int line_width, int lines, int planes = 1) {
  return encoder::encode_picture(PlanePicture(line_width, lines, planes), {.replication = false});
}

class BitImage : public ImageTest {};

TEST_F(BitImage, OnePlaneImageInTheFastForm) {
  // 640 x 480 pixels in (100, 200) to (739, 679), no options: every scan line
  // differs from the one before, so each goes out on its own.
  PlanePicture picture(640, 480, 1);
  for (int y = 0; y < 480; ++y) {
    for (int x = y % 7; x < 640; x += 3 + y % 5) picture.set_bit(0, x, y, true);
  }
  const std::string text = image_of(encoder::encode_picture(picture), {100, 200, 739, 679});
  EXPECT_EQ(text, crlf("80 1 /vrep 0 def /patlen ed dup string /scan ed /smax ed\n"
                       "gs 100 2620 740 2620 740 3100 100 3100 np mto lto lto lto clip save\n"
                       "640 480 100 2620 translate scale\n") +
                      "640 480 false[640 0 0 -480 0 480 ]fstimg\n" + fast_lines(picture) +
                      "restore gr ");
}

TEST_F(BitImage, CompactFormFromTheConfiguration) {
  files.add_file("C:\\DRIVER\\POSTSCPT.CNF", "imgtype(compact)\n");
  open_document();
  const std::string text =
      image_of(encoder::encode_picture(PlanePicture::from_rows({"#.......", "########"})),
               {0, 0, 7, 1});
  EXPECT_EQ(text, crlf("1 1 /vrep 0 def /patlen ed dup string /scan ed /smax ed\n"
                       "gs 0 3298 8 3298 8 3300 0 3300 np mto lto lto lto clip save\n"
                       "8 2 0 3298 translate scale\n") +
                      "8 2 false[8 0 0 -2 0 2 ]decode\n3 1 7f\n1 1 restore gr ");
}

// The rectangle stands for whole device units, as the placed area does: the
// clip runs along their outer edges, one unit further to the right and up
// than the corners as given, except where the 16-bit range ends.
TEST_F(BitImage, TheClipCoversTheWholeUnitsOfTheRectangle) {
  put_image(white_image(8, 2));
  struct Case {
    Rectangle r;
    const char* clip;
  };
  const Case cases[] = {
      {{100, 200, 107, 201}, "gs 100 3098 108 3098 108 3100 100 3100 np mto lto lto lto clip save\n"},
      {{32760, 200, 32767, 201}, "gs 32760 3098 32767 3098 32767 3100 32760 3100 np mto lto lto lto clip save\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.clip);
    EXPECT_NE(image(k.r).find(crlf(k.clip)), std::string::npos);
  }
}

TEST_F(BitImage, ScanStringAndBitsPerSampleByPlanes) {
  struct Case {
    int planes;
    int line_width;
    const char* head;  // scan string length and pattern length
    const char* operands;
  };
  const Case cases[] = {
      {1, 9, "2 1 ", "9 1 false[9 0 0 -1 0 1 ]fstimg"},
      {2, 9, "5 1 ", "9 1 2 [9 0 0 -1 0 1 ]grayimg"},
      {3, 9, "5 1 ", "9 1 4 [9 0 0 -1 0 1 ]grayimg"},
      {4, 9, "5 1 ", "9 1 4 [9 0 0 -1 0 1 ]grayimg"},
      {5, 9, "9 1 ", "9 1 8 [9 0 0 -1 0 1 ]grayimg"},
      {6, 9, "9 1 ", "9 1 8 [9 0 0 -1 0 1 ]grayimg"},
      {8, 9, "9 1 ", "9 1 8 [9 0 0 -1 0 1 ]grayimg"},
  };
  for (const Case& c : cases) {
    const std::string text = image_of(white_image(c.line_width, 1, c.planes), {0, 0, 8, 0});
    EXPECT_EQ(text.substr(0, std::string(c.head).size()), c.head) << c.planes << " planes";
    EXPECT_NE(text.find(std::string("translate scale\r\n") + c.operands + "\n"), std::string::npos)
        << c.planes << " planes: " << text;
  }
}

TEST_F(BitImage, BitImageValuesOnlyOnceEscape32SetsThem) {
  const auto bytes = white_image(8, 1);
  const std::string plain = image_of(bytes, {0, 0, 7, 0});
  EXPECT_EQ(plain.find("ss\r\n"), std::string::npos);

  struct Case {
    std::int16_t mode, low, high;
    const char* line;  // "" when nothing is written
  };
  const Case cases[] = {
      {0, -1, 0, ""},          // the values of open workstation
      {2, -1, 0, "0 -1 1 ss\n"},
      {0, 0, 0, "0 0 -1 ss\n"},
      {0, -5, 3, "3 -5 -1 ss\n"},
      {5, -1, 0, ""},          // mode 5 is taken as 0
      {4, 300, 1, "1 300 3 ss\n"},
  };
  for (const Case& c : cases) {
    call(kEscape, {c.mode, c.low, c.high}, kBitImageValues);
    const std::string text = image_of(bytes, {0, 0, 7, 0});
    const std::string clip = "clip save\r\n";
    const std::size_t after_clip = text.find(clip) + clip.size();
    EXPECT_EQ(text.substr(after_clip, text.find("8 1 0 3299 translate") - after_clip), crlf(c.line))
        << c.mode << " " << c.low << " " << c.high;
  }
}

TEST_F(BitImage, OptionBitsFromTheFiveSwitches) {
  put_image(white_image(8, 1));
  struct Case {
    ImageOptions options;
    std::uint8_t flags;
  };
  const Case cases[] = {
      {{0, 0, 0, 0, 0}, 0x00},  {{5, 0, 0, 0, 0}, 0x01},  {{0, -1, 0, 0, 0}, 0x02},
      {{0, 0, 2, 0, 0}, 0x04},  {{0, 0, 0, 1, 0}, 0x08},  {{0, 0, 0, 2, 0}, 0x10},
      {{0, 0, 0, 0, 1}, 0x20},  {{0, 0, 0, 0, 2}, 0x40},  {{0, 0, 0, 3, 0}, 0x18},
      {{0, 0, 0, 4, 0}, 0x20},  {{0, 0, 0, 0, 4}, 0x80},  {{1, 1, 1, 0, 8}, 0x07},
  };
  for (const Case& c : cases) {
    image({0, 0, 7, 0}, c.options);
    EXPECT_EQ(state.image_flags, c.flags)
        << c.options.aspect << c.options.whole_x << c.options.whole_y << " " << c.options.horizontal
        << " " << c.options.vertical;
  }
}

TEST_F(BitImage, ThePageIsNoLongerClippedAfterTheImage) {
  const std::string text = image_of(white_image(8, 1), {0, 0, 7, 0});
  EXPECT_EQ(text.substr(text.find("smax ed\r\n") + 9, 3), "gs ");
  EXPECT_EQ(text.substr(text.size() - 11), "restore gr ");
}

TEST_F(BitImage, TheFileIsClosedAndEveryCallStandsAlone) {
  const int output_only = files.open_handles();
  const auto bytes = white_image(8, 1);
  const std::string first = image_of(bytes, {0, 0, 7, 0});
  EXPECT_EQ(image_of(bytes, {0, 0, 7, 0}), first);
  EXPECT_EQ(files.open_handles(), output_only);
}

// Each of these files writes nothing, and leaves no file open.
TEST_F(BitImage, RefusedFilesWriteNothing) {
  auto file = [&](ImageHeader h, std::vector<std::uint8_t> after = {0x81}) {
    ImageFileWriter w;
    w.header(h);
    w.raw(after);
    return w.bytes();
  };
  auto header = [](int lw, int n, int planes = 1) { return header_of(lw, n, planes); };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"an empty file", {}});
  cases.push_back({"the first two words cut short", {0x00, 0x01, 0x00}});
  {
    ImageHeader h = header(8, 1);
    h.header_words = 2993;
    cases.push_back({"a header of 2993 words", file(h)});
    h.header_words = 7;
    cases.push_back({"a header of 7 words", file(h)});
    h.header_words = 2;
    cases.push_back({"a header of 2 words", file(h)});
  }
  {
    ImageFileWriter w;
    w.header(header(8, 1));
    w.raw({0x81});
    std::vector<std::uint8_t> bytes = w.bytes();
    bytes[2] = 0xFF;  // length word -1
    bytes[3] = 0xFF;
    cases.push_back({"a negative header length", bytes});
  }
  {
    ImageHeader h = header(8, 1);
    h.header_words = 20;
    std::vector<std::uint8_t> bytes = file(h, {});
    bytes.resize(bytes.size() - 4);
    cases.push_back({"a header that the file cuts short", bytes});
  }
  cases.push_back({"no image data", file(header(8, 1), {})});
  cases.push_back({"0 planes", file(header(8, 1, 0))});
  cases.push_back({"9 planes", file(header(8, 1, 9))});
  cases.push_back({"-1 planes", file(header(8, 1, -1))});
  cases.push_back({"width 0", file(header(0, 1))});
  cases.push_back({"negative width", file(header(-8, 1))});
  cases.push_back({"0 lines", file(header(8, 0))});
  cases.push_back({"2 planes of 1025 bytes", file(header(8200, 1, 2))});
  cases.push_back({"8 planes of 257 bytes", file(header(2049, 1, 8))});
  {
    ImageHeader h = header(8, 1);
    h.pixel_width = 0;
    cases.push_back({"pixel width 0", file(h)});
    h.pixel_width = 1;
    h.pixel_height = 0;
    cases.push_back({"pixel height 0", file(h)});
    h.pixel_height = 1;
    h.pattern_length = 512;
    cases.push_back({"pattern length 512", file(h)});
    h.pattern_length = -1;
    cases.push_back({"negative pattern length", file(h)});
  }
  const int output_only = files.open_handles();
  for (const Case& c : cases) {
    EXPECT_EQ(image_of(c.bytes, {0, 0, 99, 99}), "") << c.what;
    EXPECT_EQ(files.open_handles(), output_only) << c.what;
  }
}

TEST_F(BitImage, TheLimitsThemselvesAreAccepted) {
  ImageHeader h = header_of(8, 1);
  h.header_words = 2992;
  ImageFileWriter w;
  w.header(h);
  w.raw({0x81});
  EXPECT_NE(image_of(w.bytes(), {0, 0, 7, 0}), "") << "a header of 2992 words";
  EXPECT_NE(image_of(white_image(8192, 1, 2), {0, 0, 7, 0}), "") << "2 planes of 1024 bytes";
  EXPECT_NE(image_of(white_image(2048, 1, 8), {0, 0, 7, 0}), "") << "8 planes of 256 bytes";
  h = header_of(8, 1, 1, 511);
  h.header_words = 8;
  ImageFileWriter p;
  p.header(h);
  p.pattern(1, std::vector<std::uint8_t>(511, 0xAA));
  EXPECT_NE(image_of(p.bytes(), {0, 0, 7, 0}), "") << "pattern length 511";
}

TEST_F(BitImage, AMissingFileOrNameWritesNothing) {
  EXPECT_EQ(image({0, 0, 99, 99}, {}, "C:\\NONE.IMG"), "");
  EXPECT_EQ(image({0, 0, 99, 99}, {}, ""), "");
}

TEST_F(BitImage, NamesUpToSixtyFiveCharactersAreOpened) {
  const std::string long_name = "C:\\" + std::string(58, 'A') + ".IMG";  // 65 characters
  ASSERT_EQ(long_name.size(), 65U);
  put_image(white_image(8, 1), long_name.c_str());
  EXPECT_NE(image({0, 0, 7, 0}, {}, long_name), "");
  // One character more is refused rather than cut to a name that may name
  // another file.
  const std::string too_long = "C:\\" + std::string(59, 'A') + ".IMG";
  put_image(white_image(8, 1), too_long.c_str());
  put_image(white_image(8, 1), too_long.substr(0, 65).c_str());
  EXPECT_EQ(image({0, 0, 7, 0}, {}, too_long), "");
}

TEST_F(BitImage, SizesBeyondSixteenBitsWriteNothing) {
  const auto bytes = white_image(8, 1);
  // The area itself: a width that leaves 16 bits, or a right edge past 32767.
  EXPECT_EQ(image_of(bytes, {-20000, 0, 20000, 10}), "");
  EXPECT_EQ(image_of(white_image(1000, 1), {32000, 0, 32767, 10}, {0, 1, 0, 0, 0}), "")
      << "whole multiples of a wide image push the right edge past 16 bits";
  // An aspect conversion whose result leaves 16 bits: 30000 lines of pixels
  // twice as high as wide are 60000 units high at their own width.
  ImageFileWriter w;
  ImageHeader h = header_of(8, 30000);
  h.pixel_height = 2;
  w.header(h);
  w.raw({0x81});
  EXPECT_EQ(image_of(w.bytes(), {0, 0, 999, 999}, {1, 1, 0, 0, 0}), "");
  h.pixel_height = 1;
  ImageFileWriter fits;
  fits.header(h);
  fits.raw({0x81});
  EXPECT_NE(image_of(fits.bytes(), {0, 0, 999, 999}, {1, 1, 0, 0, 0}), "")
      << "the same image with square pixels is 30000 units high";
  // A placed area of no height.
  h = header_of(1000, 1);
  ImageFileWriter flat;
  flat.header(h);
  flat.solid(false, 125);
  EXPECT_EQ(image_of(flat.bytes(), {0, 0, 99, 99}, {1, 0, 0, 0, 0}), "")
      << "1000 x 1 pixels in 100 units wide round to a height of 0";
}

}  // namespace
}  // namespace psdrv::test
