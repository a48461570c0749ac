// Tints, patterns, hatches and user patterns of fills, and their rotation.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/driver_state.h"
#include "graphics/drawing_fixture.h"

namespace psdrv::test {
namespace {

// The pattern table as it is written unturned, by entry.
const char* const kEntryHex[33] = {
    "ffff8000800080008000800080008000ffff0080008000800080008000800080",
    "0400080010002000500088000401020201040088005000200040008001000200",
    "0000000000000100028004400820101000000000000000018002400420081010",
    "cccccccc3f003f000c000c000c000c00cccccccc003f003f000c000c000c000c",
    "30006000c00080000000008000c0006000300018000c0004000004000c001800",
    "c07100701c001c0f1c0f000f03c003c0e3c1e001e00101e001e001e0c001c071",
    "0001000000400000000010020000000001000008400000000200000000101000",
    "ff807ec03c6018303018603cc07e80ff01ff037e063c0c18180c3c067e03ff01",
    "cccccccc00000000c080c1c0036006300c18180c30066003c0c180c000000000",
    "00c000c000000000cccccccc0000000000c000c000000000c0c0c0c000000000",
    "bf7f7fbfc7c0c7c0ffc0ffc0ffc0ffc07fbfbf7fc0c7c0c7c0ffc0ffc0ffc0ff",
    "8000800080004001200210040ff800800080008001400140022004100808f007",
    "8001400220041008081004200240018000600018000600018000400040008000",
    "00ff00ff00ff00ff00ff00ff00ff00ffff00ff00ff00ff00ff00ff00ff00ff00",
    "01c003e007f00ff81ffc3ffe7fffffff7fff3ffe1ffc0ff807f003e001c00080",
    "0101020204040808101020204040ffff8080404020201010080804040202ffff",
    "8080010102020404080810102020404080800101020204040808101020204040",
    "8181030306060c0c181830306060c0c08181030306060c0c181830306060c0c0",
    "0180024004200810100820044002800180014002200410080810042002400180",
    "8080808080808080808080808080808080808080808080808080808080808080",
    "ffff0000000000000000000000000000ffff0000000000000000000000000000",
    "ffff8080808080808080808080808080ffff8080808080808080808080808080",
    "8000000100020004000800100020004000800100020004000800100020004000",
    "80030007000e001c0038007000e001c0038007000e001c0038007000e000c001",
    "8000400120021004080804100220014000800140022004100808100420024001",
    "8000800080008000800080008000800080008000800080008000800080008000",
    "ffff000000000000000000000000000000000000000000000000000000000000",
    "ffff800080008000800080008000800080008000800080008000800080008000",
    "4040202010100808040402020101808040402020101008080404020201018080",
    "c0c06060303018180c0c060603038181c0c06060303018180c0c060603038181",
    "0040002000100008000400020001800040002000100008000400020001000080",
    "01c000e000700038001c000e00078003c001e000700038001c000e0007000380",
    "000000003ffc200420042e742e542e542e542e542e74200420043ffc00000000",
};

// The interior and style that select each entry.
struct Selection {
  std::int16_t interior, style;
};
Selection selection_of(int entry) {
  if (entry < 16) return {2, static_cast<std::int16_t>(entry + 9)};
  if (entry < 32) return {3, static_cast<std::int16_t>(entry - 15)};
  return {4, 1};
}

const std::vector<std::int16_t> kBox = flat({{0, 0}, {10, 10}});
const std::string kBoxPath = "0 3299 10 3299 10 3289 0 3289 fa\n";

class FillPattern : public DrawingTest {
 protected:
  // What the filled rectangle (no perimeter) paints between "gs " and
  // "eofill gr\n", after selecting colour 1 again.
  std::string paint() {
    call(kPolymarker);
    const std::string text = draw(kFilledRectangle, kBox);
    const std::string head = crlf(kBoxPath + "gs ");
    const std::string tail = "eofill gr\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_GE(text.size(), head.size() + tail.size());
    if (text.size() < head.size() + tail.size()) return text;
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    return text.substr(head.size(), text.size() - head.size() - tail.size());
  }
  std::string paint(std::int16_t interior, std::int16_t style) {
    set(kFillInterior, {interior});
    set(kFillStyle, {style});
    return paint();
  }
};

std::string setpat(const std::string& hex) { return crlf("/pstr<" + hex + ">def setpat\n"); }

TEST_F(FillPattern, Tints) {
  const char* const tints[] = {".875 ", ".75 ", ".625 ", ".5 ", ".375 ", ".25 ", ".125 "};
  for (std::int16_t style = 1; style <= 7; ++style) {
    SCOPED_TRACE(style);
    EXPECT_EQ(paint(2, style), crlf(std::string(tints[style - 1]) + "stint\n"));
  }
  EXPECT_EQ(paint(2, 8), "") << "style 8 is the full colour";
  EXPECT_EQ(paint(1, 4), "") << "solid";
  EXPECT_EQ(paint(0, 4), crlf("1 stint\n")) << "hollow";
}

TEST_F(FillPattern, TintOfOpcode133LastsUntilTheNextTintStyle) {
  set(kFillInterior, {2});
  set(kFillStyle, {1});
  set(kFillTint, {300});
  EXPECT_EQ(paint(), crlf(".7 stint\n"));
  set(kFillStyle, {12});
  set(kFillStyle, {2});
  EXPECT_EQ(paint(), crlf(".75 stint\n")) << "style 2 sets its own tint";
}

TEST_F(FillPattern, ATintMakesTheNextFillSelectItsColourAgain) {
  set(kFillInterior, {2});
  set(kFillStyle, {4});
  call(kPolymarker);
  EXPECT_EQ(draw(kFilledRectangle, kBox), crlf(kBoxPath + "gs .5 stint\neofill gr\n"));
  EXPECT_EQ(draw(kFilledRectangle, kBox), crlf(kBoxPath + "1 sci\ngs .5 stint\neofill gr\n"));
  set(kFillInterior, {3});
  EXPECT_EQ(draw(kFilledRectangle, kBox), crlf(kBoxPath + "1 sci\ngs ") + setpat(kEntryHex[19]) +
                                              "eofill gr\r\n");
  EXPECT_EQ(draw(kFilledRectangle, kBox), crlf(kBoxPath + "gs ") + setpat(kEntryHex[19]) + "eofill gr\r\n")
      << "a pattern leaves the colour known, and is written again for every fill";
}

TEST_F(FillPattern, EveryEntryByItsInteriorAndStyle) {
  for (int entry = 0; entry < 33; ++entry) {
    SCOPED_TRACE(entry);
    const Selection s = selection_of(entry);
    EXPECT_EQ(paint(s.interior, s.style), setpat(kEntryHex[entry]));
  }
  for (std::int16_t style : {17, 20, 24}) {
    SCOPED_TRACE(style);
    EXPECT_EQ(paint(3, style), setpat(kEntryHex[16])) << "hatch styles past 16 take entry 16";
  }
}

TEST_F(FillPattern, FillColourIndexZeroHasNoPattern) {
  set(kFillColour, {0});
  EXPECT_EQ(draw(kFilledRectangle, kBox), crlf(kBoxPath + "0 sci\ngs eofill gr\n"));
  for (const Selection s : {Selection{0, 1}, Selection{2, 3}, Selection{2, 12}, Selection{3, 5}, Selection{4, 1}}) {
    SCOPED_TRACE(s.interior);
    set(kFillInterior, {s.interior});
    set(kFillStyle, {s.style});
    EXPECT_EQ(draw(kFilledRectangle, kBox), crlf(kBoxPath + "gs eofill gr\n"));
  }
}

TEST_F(FillPattern, FillAreaWithPatternAndPerimeter) {
  set(kFillInterior, {3});
  set(kFillStyle, {5});
  EXPECT_EQ(draw(kFillArea, flat({{0, 0}, {10, 0}})),
            crlf("10 3299 1 0 3299 path\ngs /pstr<ffff0000000000000000000000000000ffff0000000000000000000000000000>"
                 "def setpat\ngs eofill gr deflin closepath stroke gr\n"));
}

TEST_F(FillPattern, UserPatternTakesTheWordsLowByteFirst) {
  std::vector<std::int16_t> words(16, 0);
  words[0] = 0x1234;
  words[15] = static_cast<std::int16_t>(0xff01);
  HostCall c;
  c.control[0] = kUserPattern;
  c.int_in = words;
  call(c);
  mark();
  EXPECT_EQ(paint(4, 1), setpat("3412" + std::string(56, '0') + "01ff"));
}

// The bit in row k, column c of a pattern given as hex text.
bool bit_of(const std::string& hex, int k, int c) {
  const int byte = std::stoi(hex.substr(static_cast<std::size_t>(4 * k + 2 * (c / 8)), 2), nullptr, 16);
  return (byte >> (7 - c % 8) & 1) != 0;
}

// The pattern turned by the rotation rule, as hex text.
std::string turned(const std::string& hex, int angle) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (int k = 0; k < 16; ++k) {
    for (int half = 0; half < 2; ++half) {
      int byte = 0;
      for (int b = 0; b < 8; ++b) {
        const int c = 8 * half + b;
        bool bit = false;
        if (angle == 900) bit = bit_of(hex, c, 15 - k);
        if (angle == 1800) bit = bit_of(hex, 15 - k, 15 - c);
        if (angle == 2700) bit = bit_of(hex, 15 - c, k);
        byte = byte << 1 | (bit ? 1 : 0);
      }
      out += digits[byte >> 4];
      out += digits[byte & 15];
    }
  }
  return out;
}

TEST_F(FillPattern, RotationFollowsTheRuleForEveryEntry) {
  for (std::int16_t angle : {900, 1800, 2700}) {
    set(kPatternRotation, {angle});
    for (int entry = 0; entry < 33; ++entry) {
      SCOPED_TRACE(testing::Message() << "angle " << angle << " entry " << entry);
      const Selection s = selection_of(entry);
      EXPECT_EQ(paint(s.interior, s.style), setpat(turned(kEntryHex[entry], angle)));
    }
  }
  set(kPatternRotation, {0});
  for (int entry = 0; entry < 33; ++entry) {
    SCOPED_TRACE(entry);
    const Selection s = selection_of(entry);
    EXPECT_EQ(paint(s.interior, s.style), setpat(kEntryHex[entry])) << "the table is never changed";
  }
}

TEST_F(FillPattern, RotationExamples) {
  const std::string zero_row = "0000";
  auto rows = [&zero_row](std::initializer_list<int> full, const std::string& full_row) {
    std::string hex;
    for (int k = 0; k < 16; ++k) {
      bool is_full = false;
      for (int f : full) is_full = is_full || f == k;
      hex += is_full ? full_row : zero_row;
    }
    return hex;
  };
  struct Case {
    std::int16_t angle, style;  // hatch styles: 4 vertical lines, 11 the top row
    std::string hex;
  };
  const Case cases[] = {
      {900, 4, rows({7, 15}, "ffff")},
      {1800, 4, rows({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "0101")},
      {2700, 4, rows({0, 8}, "ffff")},
      {1800, 11, rows({15}, "ffff")},
      {900, 11, rows({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "8000")},
      {2700, 11, rows({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "0001")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "angle " << k.angle << " style " << k.style);
    set(kPatternRotation, {k.angle});
    EXPECT_EQ(paint(3, k.style), setpat(k.hex));
  }
}

TEST_F(FillPattern, RotatingTheUserPatternLeavesItAsItWas) {
  const std::array<std::uint8_t, 32> before = [] {
    std::array<std::uint8_t, 32> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = state.user_pattern[i];
    return bytes;
  }();
  set(kPatternRotation, {900});
  paint(4, 1);
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(state.user_pattern[i], before[i]) << i;
}

}  // namespace
}  // namespace psdrv::test
