// The scan lines of the three forms byte for byte: replication records,
// grey samples by plane count and grey map, the padding digit, runs cut at
// the end of a plane line, and files that end early.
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

enum class Form { kFast, kCompact, kGrey };

class ImageForms : public ImageTest {
 protected:
  // The scan lines that escape 23 wrote for this file: everything between
  // the line feed after the procedure name and "restore gr ".
  std::string scan_lines(const std::vector<std::uint8_t>& bytes, Form form = Form::kFast) {
    state.image_compact = form == Form::kCompact ? 1 : 0;
    const std::string text = image_of(bytes, {0, 0, 99, 99});
    const std::string procedure = form == Form::kFast      ? "]fstimg\n"
                                  : form == Form::kCompact ? "]decode\n"
                                                           : "]grayimg\n";
    const std::size_t start = text.find(procedure);
    const std::size_t end = text.rfind("restore gr ");
    if (start == std::string::npos || end == std::string::npos) return "<no image: " + text + ">";
    return text.substr(start + procedure.size(), end - start - procedure.size());
  }
  static ImageFileWriter file(int lw, int n, int planes = 1, int pattern_length = 1, bool grey = true) {
    ImageHeader h = header_of(lw, n, planes, pattern_length);
    h.grey = grey && planes > 1;
    ImageFileWriter w;
    w.header(h);
    return w;
  }
};

TEST_F(ImageForms, ReplicationRecordInEachForm) {
  // Line 0, then one line that stands for 5: 6 lines in all.
  ImageFileWriter one = file(8, 6);
  one.bits({0x81});
  one.replication(5);
  one.solid(true, 1);
  EXPECT_EQ(scan_lines(one.bytes(), Form::kFast), "0 7e\n1 4 0 00\n");
  EXPECT_EQ(scan_lines(one.bytes(), Form::kCompact), "3 1 7e\n4 5 1 1 ");

  ImageFileWriter two = file(2, 6, 2);
  two.solid(false, 1);
  two.solid(false, 1);
  two.replication(5);
  two.solid(true, 1);
  two.solid(false, 1);
  EXPECT_EQ(scan_lines(two.bytes(), Form::kGrey), "0 33\n1 4 0 11\n");
}

TEST_F(ImageForms, RecordsOfCountZeroAndOneStandForOneLine) {
  ImageFileWriter w = file(8, 2);
  w.replication(0);
  w.solid(true, 1);
  w.replication(1);
  w.solid(false, 1);
  EXPECT_EQ(scan_lines(w.bytes()), "1 0 0 00\n1 0 0 ff\n");
  EXPECT_EQ(scan_lines(w.bytes(), Form::kCompact), "4 1 1 1 4 1 0 1 ");
}

TEST_F(ImageForms, ALineStartingWithAPatternRunIsNoRecord) {
  ImageFileWriter w = file(16, 1);
  w.pattern(2, {0x0F});
  EXPECT_EQ(scan_lines(w.bytes()), "0 f0f0\n");
  EXPECT_EQ(scan_lines(w.bytes(), Form::kCompact), "2 2 f0\n");
}

TEST_F(ImageForms, GreySamplesByPlaneCount) {
  // Each picture holds every level of its planes once, black (all bits set)
  // first.
  struct Case {
    int planes;
    const char* line;
  };
  const Case cases[] = {
      {2, "0123"},
      // 3 bits fill a 4-bit digit: shifted by 1, the highest bit repeated
      // below, so that the lightest level is F.
      {3, "02469BDF"},
      {4, "0123456789ABCDEF"},
  };
  for (const Case& c : cases) {
    const int levels = 1 << c.planes;
    PlanePicture picture(levels, 1, c.planes);
    for (int x = 0; x < levels; ++x) picture.set_grey(x, 0, static_cast<unsigned>(x));
    EXPECT_EQ(scan_lines(encoder::encode_picture(picture), Form::kGrey), std::string("0 ") + c.line + "\n")
        << c.planes << " planes";
  }
}

TEST_F(ImageForms, TwoDigitsPerPixelAboveFourPlanes) {
  struct Case {
    int planes;
    const char* line;  // levels 0, 1, the middle one and the highest
  };
  // Shifted up to fill the byte, the highest bits repeated below: the
  // highest level is FF, the middle one just above 80.
  const Case cases[] = {
      {5, "000884FF"},  // shifted by 3
      {6, "000482FF"},  // shifted by 2
      {7, "000281FF"},  // shifted by 1
      {8, "000180FF"},
  };
  for (const Case& c : cases) {
    PlanePicture picture(4, 1, c.planes);
    picture.set_grey(0, 0, 0);
    picture.set_grey(1, 0, 1);
    picture.set_grey(2, 0, 1u << (c.planes - 1));
    picture.set_grey(3, 0, (1u << c.planes) - 1);
    EXPECT_EQ(scan_lines(encoder::encode_picture(picture), Form::kGrey), std::string("0 ") + c.line + "\n")
        << c.planes << " planes, two digits a pixel";
  }
}

TEST_F(ImageForms, ColourIndicesThroughTheGreyMaps) {
  // Colour index i stands in the planes inverted, plane 0 the highest bit.
  struct Case {
    int planes;
    const char* line;
  };
  const Case cases[] = {
      {3, "0C64A82F"},
      {4, "01CD49378B6A25EF"},
  };
  for (const Case& c : cases) {
    const int indices = 1 << c.planes;
    PlanePicture picture(indices, 1, c.planes);
    for (int x = 0; x < indices; ++x) picture.set_grey(x, 0, static_cast<unsigned>(x));
    ImageFileWriter w = file(indices, 1, c.planes, 1, false);
    for (int p = 0; p < c.planes; ++p) encoder::encode_plane_line(w, picture.line(p, 0), picture.line_bytes(), {});
    EXPECT_EQ(scan_lines(w.bytes(), Form::kGrey), std::string("0 ") + c.line + "\n") << c.planes;
  }
  // All plane bits set is index 0, "0"; none set is the last index, "F".
  ImageFileWriter all = file(2, 1, 3, 1, false);
  all.bits({0x80});
  all.bits({0x80});
  all.bits({0x80});
  EXPECT_EQ(scan_lines(all.bytes(), Form::kGrey), "0 0F\n");
}

TEST_F(ImageForms, OtherPlaneCountsWithoutTheGreyFlagAreGrey) {
  ImageFileWriter w = file(4, 1, 2, 1, false);
  w.bits({0x30});
  w.bits({0x50});
  EXPECT_EQ(scan_lines(w.bytes(), Form::kGrey), "0 3210\n");
}

TEST_F(ImageForms, OddWidthsEndWithAPaddingDigit) {
  PlanePicture picture(3, 2, 4);
  for (int x = 0; x < 3; ++x) {
    picture.set_grey(x, 0, 15);
    picture.set_grey(x, 1, static_cast<unsigned>(x));
  }
  EXPECT_EQ(scan_lines(encoder::encode_picture(picture), Form::kGrey), "0 FFF0\n0 0120\n");
}

TEST_F(ImageForms, RunsAreCutAtTheEndOfTheirPlaneLine) {
  // Two-byte lines: a solid run of 5, a bit string of 4, a pattern of 3
  // repeats; each next line starts where the file has it.
  ImageFileWriter w = file(16, 3);
  w.solid(true, 5);
  w.bits({0x12, 0x34, 0x56, 0x78});
  w.pattern(3, {0x0F});
  EXPECT_EQ(scan_lines(w.bytes()), "0 0000\n0 edcb\n0 f0f0\n");
  EXPECT_EQ(scan_lines(w.bytes(), Form::kCompact), "1 2 3 2 edcb\n2 2 f0\n");
}

TEST_F(ImageForms, APatternCutInsideARepeatEndsInItsFirstBytes) {
  // Five-byte lines and a pattern of 2 bytes, 4 times.
  ImageFileWriter w = file(40, 1, 1, 2);
  w.pattern(4, {0x01, 0x02});
  EXPECT_EQ(scan_lines(w.bytes()), "0 fefdfefdfe\n");
  EXPECT_EQ(scan_lines(w.bytes(), Form::kCompact), "2 2 fefd\n3 1 fe\n");
}

TEST_F(ImageForms, RunsThatCoverNothingAreDropped) {
  ImageFileWriter w = file(8, 1);
  w.raw({0x80, 0x00, 0x00, 0x00, 0x55});  // a bit string of 0 bytes, a pattern run of 0 repeats
  w.solid(true, 1);
  EXPECT_EQ(scan_lines(w.bytes()), "0 00\n");
  EXPECT_EQ(scan_lines(w.bytes(), Form::kCompact), "1 1 ");
}

TEST_F(ImageForms, PatternsLongerThanFourBytesInEveryForm) {
  const std::vector<std::uint8_t> pattern = {1, 2, 3, 4, 5, 6};
  ImageFileWriter one = file(96, 1, 1, 6);
  one.pattern(2, pattern);
  EXPECT_EQ(scan_lines(one.bytes()), "0 fefdfcfbfaf9fefdfcfbfaf9\n");
  EXPECT_EQ(scan_lines(one.bytes(), Form::kCompact), "2 2 fefdfcfbfaf9\n");
  ImageFileWriter two = file(48, 1, 2, 6);
  two.pattern(1, std::vector<std::uint8_t>(6, 0xFF));
  two.pattern(1, std::vector<std::uint8_t>(6, 0x00));
  EXPECT_EQ(scan_lines(two.bytes(), Form::kGrey), "0 " + std::string(48, '1') + "\n");
}

TEST_F(ImageForms, FastLinesLongerThanTheFileBufferAreWrittenInFull) {
  ImageFileWriter w = file(8200, 1);  // 1025 bytes
  w.solid(true, 1024);
  w.bits({0x0F});
  EXPECT_EQ(scan_lines(w.bytes()), "0 " + std::string(2048, '0') + "f0\n");
}

TEST_F(ImageForms, AFileThatEndsEarlyIsCompletedWithWhite) {
  // 4 lines of 2 bytes promised; the file ends inside the second line's bit
  // string. The rest of that line is white, and one white line stands for
  // the two lines missing.
  ImageFileWriter w = file(16, 4);
  w.solid(true, 2);
  w.raw({0x80, 0x02, 0x0F});
  EXPECT_EQ(scan_lines(w.bytes()), "0 0000\n0 f0ff\n1 1 0 ffff\n");
  EXPECT_EQ(scan_lines(w.bytes(), Form::kCompact), "1 2 3 2 f0ff\n4 2 0 2 ");

  // Ending right after a full line, or inside a run header.
  ImageFileWriter at_line = file(8, 3);
  at_line.solid(true, 1);
  EXPECT_EQ(scan_lines(at_line.bytes()), "0 00\n1 1 0 ff\n");
  ImageFileWriter in_header = file(8, 2);
  in_header.solid(true, 1);
  in_header.raw({0x80});
  EXPECT_EQ(scan_lines(in_header.bytes()), "0 00\n0 ff\n");
  ImageFileWriter in_record = file(8, 2);
  in_record.solid(true, 1);
  in_record.raw({0x00, 0x00, 0xFF});
  EXPECT_EQ(scan_lines(in_record.bytes()), "0 00\n1 0 0 ff\n");

  // A grey image: the missing planes are white.
  ImageFileWriter grey = file(2, 3, 2);
  grey.solid(true, 1);
  EXPECT_EQ(scan_lines(grey.bytes(), Form::kGrey), "0 11\n1 1 0 33\n");
}

TEST_F(ImageForms, ARecordMayStandForMoreLinesThanAreLeft) {
  // The printer stops at the promised line count; the driver writes the one
  // line and nothing after it.
  ImageFileWriter w = file(8, 3);
  w.solid(false, 1);
  w.replication(9);
  w.solid(true, 1);
  w.solid(true, 1);
  EXPECT_EQ(scan_lines(w.bytes()), "0 ff\n1 8 0 00\n");
}

// 73-byte lines: a bit string of 71 bytes. The scan line after seven of them
// starts at data byte 511, the last of the first read; after seven more,
// together 1022 bytes, at the last byte of the next 511-byte block.
TEST_F(ImageForms, APatternRunWhoseFirstByteEndsABlock) {
  const int a = 71;
  ImageFileWriter w = file(8 * a, 18);
  const std::size_t header_bytes = w.bytes().size();
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(a));
  for (int i = 0; i < a; ++i) bits[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0x11 + i);
  const std::string bits_line = "0 " + complemented_hex(bits.data(), bits.size()) + "\n";
  auto repeated = [](const std::string& s, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += s;
    return out;
  };
  std::string expected;
  for (int line = 0; line < 7; ++line) w.bits(bits);
  expected += repeated(bits_line, 7);
  ASSERT_EQ(w.bytes().size() - header_bytes, 511U);
  w.pattern(a, {0x55});
  expected += "0 " + repeated("aa", a) + "\n";
  // 508 bytes more: six bit-string lines and one of 67 bits and 4 solid bytes.
  for (int line = 0; line < 6; ++line) w.bits(bits);
  expected += repeated(bits_line, 6);
  w.bits(bits.data(), 67);
  w.solid(true, 4);
  expected += "0 " + complemented_hex(bits.data(), 67) + "00000000\n";
  ASSERT_EQ(w.bytes().size() - header_bytes, 1022U);
  w.pattern(a, {0x0F});
  expected += "0 " + repeated("f0", a) + "\n";
  w.replication(2);
  w.solid(false, a);
  expected += "1 1 0 " + repeated("ff", a) + "\n";
  EXPECT_EQ(scan_lines(w.bytes()), expected);
}

}  // namespace
}  // namespace psdrv::test
