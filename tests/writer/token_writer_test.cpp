#include "writer/token_writer.h"

#include <climits>
#include <string>

#include "support/driver_fixture.h"
#include "writer/int_math.h"

namespace psdrv::test {
namespace {

class TokenWriter : public DriverTest {
 protected:
  TokenWriter() { open_file_output(); }
};

struct NumberCase {
  std::int16_t value;
  const char* text;
};

TEST_F(TokenWriter, IntegersEndInOneBlank) {
  const NumberCase cases[] = {
      {0, "0 "}, {-5, "-5 "}, {1234, "1234 "}, {7199, "7199 "}, {32767, "32767 "}, {SHRT_MIN, "-32768 "},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_STREQ(ps_format_number(c.value, 0), c.text);
  }
  ps_put_int(-5);
  ps_put_int(SHRT_MIN);
  EXPECT_EQ(output(), "-5 -32768 ");
}

TEST_F(TokenWriter, TenthsDropAWholeNumbersPoint) {
  const NumberCase cases[] = {
      {0, "0 "},      {5, ".5 "},     {-5, "-.5 "},       {15, "1.5 "},
      {10, "1 "},     {-10, "-1 "},   {105, "10.5 "},     {100, "10 "},
      {12345, "1234.5 "}, {SHRT_MIN, "-3276.8 "}, {32767, "3276.7 "}, {-32760, "-3276 "},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_STREQ(ps_format_number(c.value, 1), c.text);
  }
  ps_put_tenths(905);
  EXPECT_EQ(output(), "90.5 ");
}

TEST_F(TokenWriter, FractionsAreThousandths) {
  const NumberCase cases[] = {
      {1000, "1 "}, {0, "0 "},     {500, ".5 "},   {250, ".25 "}, {50, ".05 "},
      {5, ".005 "}, {120, ".12 "}, {123, ".123 "}, {999, ".999 "}, {100, ".1 "},
      // Beyond 0..1000 the value keeps its sign and whole part.
      {1500, "1.5 "}, {2000, "2 "}, {-200, "-.2 "}, {32767, "32.767 "}, {SHRT_MIN, "-32.768 "},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.value);
    const std::size_t before = output().size();
    ps_put_fraction(c.value);
    EXPECT_EQ(output().substr(before), c.text);
  }
}

TEST_F(TokenWriter, StringsTurnLineFeedsIntoCrLf) {
  ps_put_string("a\nb\r\nc");
  EXPECT_EQ(output(), "a\r\nb\r\r\nc");
}

TEST_F(TokenWriter, HexBytesAreTwoLowerCaseDigits) {
  ps_put_hex_byte(10);
  ps_put_hex_byte(255);
  ps_put_hex_byte(0);
  ps_put_hex_byte(0xA5);
  EXPECT_EQ(output(), "0aff00a5");
}

TEST_F(TokenWriter, PointsFlipYAgainstThePageFrame) {
  ps_put_point(100, 200);
  state.page_max_y = 3506;
  ps_put_point(-1, 3506);
  EXPECT_EQ(output(), "100 3099 -1 0 ");
}

TEST_F(TokenWriter, CharactersGoOutUnchanged) {
  for (int c : {0, 10, 13, 0x04, 0xFF}) ps_put_char(static_cast<std::uint8_t>(c));
  EXPECT_EQ(output(), std::string("\0\n\r\x04\xFF", 5));
}

TEST_F(TokenWriter, NothingLeavesWhileOutputIsSuppressed) {
  ps_put_int(1);
  state.output_suppressed = 1;
  ps_put_int(2);
  ps_put_tenths(5);
  ps_put_fraction(500);
  ps_put_hex_byte(1);
  ps_put_string("x\n");
  ps_put_point(1, 2);
  ps_put_char('z');
  EXPECT_EQ(output(), "1 ");
}

TEST(IntMath, PickInRange) {
  EXPECT_EQ(pick_in_range(0, 1, 7, 1), 1);
  EXPECT_EQ(pick_in_range(7, 1, 7, 1), 7);
  EXPECT_EQ(pick_in_range(8, 1, 7, 3), 3);
  EXPECT_EQ(pick_in_range(-1, -1, 7, 3), -1);
}

TEST(IntMath, MulDivRoundsHalvesAwayFromZero) {
  struct Case {
    std::int16_t a, b, c, expected;
  };
  const Case cases[] = {
      {1, 7, 2, 4},       {-1, 7, 2, -4},     {5, 1000, 8, 625},  {1, 1, 3, 0},
      {2, 1, 3, 1},       {-2, 1, 3, -1},     {1, -7, 2, -4},     {-1, -7, 2, 4},
      {3, 5, -2, -8},     {0, 16383, 1, 0},   {300, 300, 300, 300}, {32767, 16383, 16383, 32767},
      // Outside the range the word arithmetic allows: saturated, never wrapped.
      {32767, 32767, 1, 32767}, {-32768, 32767, 1, -32768}, {7, 7, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " * " << c.b << " / " << c.c);
    EXPECT_EQ(mul_div_round(c.a, c.b, c.c), c.expected);
  }
}

}  // namespace
}  // namespace psdrv::test
