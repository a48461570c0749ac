/*
 * Checks the text that the token writer produces for numbers, points, strings and hex, and the
 * integer helpers beside it. The fixture opens a file port, the tests call the writer, and
 * output() gives back what has been written so far. Small tables pin down the edge cases, while
 * the exhaustive tests compare against strings built here by separate code. Output grows through a
 * test, so some tests note its length first and compare only what follows.
 */
#include "writer/token_writer.h"

#include <climits>
#include <string>
#include <vector>

#include "output/out_byte.h"

#include "support/driver_fixture.h"
#include "writer/int_math.h"

namespace psdrv::test {
namespace {

class TokenWriter : public DriverTest {
 protected:
  TokenWriter() { open_file_output(); }
  static const std::uint8_t* points_bytes(const Point* points) {
    return reinterpret_cast<const std::uint8_t*>(points);
  }
};

struct NumberCase {
  std::int16_t value;
  const char* text;
};

TEST_F(TokenWriter, IntegersEndInOneBlank) {
  // SHRT_MIN is in the table because its magnitude, 32768, does not fit in a signed word, so
  // negating it there would go wrong.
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
  // The value counts tenths: 105 is 10.5. A zero whole part is left out, so -5 gives "-.5 ", and a
  // zero tenth takes the point with it, so -10 gives "-1 ".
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
    // The length before the call marks where this case begins, as earlier cases stay in the
    // output.
    const std::size_t before = output().size();
    ps_put_fraction(c.value);
    EXPECT_EQ(output().substr(before), c.text);
  }
}

TEST_F(TokenWriter, StringsTurnLineFeedsIntoCrLf) {
  // Each line feed gains a carriage return whatever stands before it, so an existing CR LF comes
  // out as CR CR LF.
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
  // y is written as page_max_y - y and x as it is. The fixture starts with page_max_y at 3299,
  // hence 3299 - 200 = 3099; after the change, 3506 - 3506 = 0.
  ps_put_point(100, 200);
  state.page_max_y = 3506;
  ps_put_point(-1, 3506);
  EXPECT_EQ(output(), "100 3099 -1 0 ");
}

TEST_F(TokenWriter, CharactersGoOutUnchanged) {
  for (int c : {0, 10, 13, 0x04, 0xFF}) ps_put_char(static_cast<std::uint8_t>(c));
  // The explicit length is needed because the first byte is a zero, which would otherwise end the
  // literal. The 10 also shows that ps_put_char adds no carriage return, unlike ps_put_string.
  EXPECT_EQ(output(), std::string("\0\n\r\x04\xFF", 5));
}

TEST_F(TokenWriter, NothingLeavesWhileOutputIsSuppressed) {
  // This token goes out before the flag is set, which shows that the port works and that the
  // silence afterwards comes from the flag.
  ps_put_int(1);
  state.output_suppressed = 1;
  ps_put_int(2);
  ps_put_tenths(5);
  ps_put_fraction(500);
  ps_put_hex_byte(1);
  ps_put_string("x\n");
  ps_put_point(1, 2);
  ps_put_char('z');
  const Point points[] = {{1, 2}, {3, 4}};
  ps_put_points_backwards(points, 2);
  ps_put_hex_bytes(points_bytes(points), 4, 0xFF);
  ps_put_hex_run(7, 3);
  ps_put_upper_hex_digits(points_bytes(points), 4);
  EXPECT_EQ(output(), "1 ");
}

// The texts of a word, made another way than the writer makes them.
std::string int_text(int v) { return std::to_string(v) + " "; }

std::string tenths_text(int v) {
  if (v % 10 == 0) return int_text(v / 10);
  // The sign is handled apart from the digits because -5 / 10 is 0 and would lose it. As an int,
  // the magnitude of -32768 fits.
  const int magnitude = v < 0 ? -v : v;
  return std::string(v < 0 ? "-" : "") + (magnitude >= 10 ? std::to_string(magnitude / 10) : "") +
         "." + std::to_string(magnitude % 10) + " ";
}

std::string fraction_text(int v) {
  if (v == 0 || v == 1000) return int_text(v / 1000);
  const int magnitude = v < 0 ? -v : v;
  // Adding 1000 keeps the leading zeros: 50 gives "1050", then "050", and without its trailing
  // zero "05", so the result is ".05 ". For 2000 no digits remain and the point goes too.
  std::string digits = std::to_string(1000 + magnitude % 1000).substr(1);  // three, zero-padded
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  const std::string whole = magnitude >= 1000 ? std::to_string(magnitude / 1000) : "";
  return std::string(v < 0 ? "-" : "") + whole + (digits.empty() ? "" : "." + digits) + " ";
}

// Every word, written into the output buffer and across its blocks.
TEST_F(TokenWriter, EveryWordIsWrittenAsItsDecimal) {
  std::string expected;
  // The counter is an int so that it can pass SHRT_MAX and end the loop; a 16-bit counter could
  // not.
  for (int v = SHRT_MIN; v <= SHRT_MAX; ++v) {
    const auto word = static_cast<std::int16_t>(v);
    // ASSERT ends the test at the first wrong word instead of reporting thousands of them.
    ASSERT_EQ(ps_format_number(word, 0), int_text(v)) << v;
    ASSERT_EQ(ps_format_number(word, 1), tenths_text(v)) << v;
    ps_put_int(word);
    ps_put_tenths(word);
    ps_put_fraction(word);
    ps_put_point(word, word);
    // The flipped y wraps to a word like the writer's: with page_max_y at 3299, v = -32768 gives
    // 36067, which becomes -29469.
    expected += int_text(v) + tenths_text(v) + fraction_text(v) + int_text(v) +
                int_text(static_cast<std::int16_t>(state.page_max_y - v));
  }
  EXPECT_EQ(output(), expected);
}

TEST_F(TokenWriter, PointListsGoOutLastFirst) {
  std::vector<Point> points;
  std::string expected;
  for (int i = 0; i < 2048; ++i) {
    // x runs within -1000..3999 and y within -20000..19999, so tokens vary in sign and length and
    // the block ends fall at varied places.
    const auto x = static_cast<std::int16_t>(i * 37 % 5000 - 1000);
    const auto y = static_cast<std::int16_t>(i * 101 % 40000 - 20000);
    points.push_back({x, y});
    // Each new point is put in front, which leaves the last one first.
    expected = int_text(x) + int_text(static_cast<std::int16_t>(state.page_max_y - y)) + expected;
  }
  // A token first, so that the points meet the end of a block at every offset.
  for (std::size_t lead = 0; lead < 20; ++lead) {
    SCOPED_TRACE(lead);
    const std::size_t before = output().size();
    ps_put_string(std::string(lead, 'x').c_str());
    ps_put_points_backwards(points.data(), points.size());
    EXPECT_EQ(output().substr(before), std::string(lead, 'x') + expected);
  }
  const std::size_t before = output().size();
  // A count of zero must write nothing, not even a blank.
  ps_put_points_backwards(points.data(), 0);
  EXPECT_EQ(output().size(), before);
}

TEST_F(TokenWriter, HexBlocksAreTheirBytesInHex) {
  std::vector<std::uint8_t> bytes;
  // 7 is odd, so the products modulo 256 pass through all byte values before they repeat.
  for (int i = 0; i < 1500; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7));
  std::string plain;
  std::string complemented;
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::uint8_t b : bytes) {
    plain += {kHex[b >> 4], kHex[b & 15]};
    // ~ works on a promoted int, so the cast is needed to get back to one byte before the shift.
    const auto c = static_cast<std::uint8_t>(~b);
    complemented += {kHex[c >> 4], kHex[c & 15]};
  }
  ps_put_hex_bytes(bytes.data(), bytes.size(), 0);
  ps_put_hex_bytes(bytes.data(), bytes.size(), 0xFF);
  ps_put_hex_run(0xA5, 1300);
  ps_put_hex_run(0x0F, 0);
  // Just the low four bits of each byte are written, as one upper-case digit: 0x1F gives F and
  // 0xF3 gives 3.
  const std::uint8_t nibbles[] = {0, 9, 10, 15, 0x1F, 0xF3};
  ps_put_upper_hex_digits(nibbles, sizeof nibbles);
  std::string run;
  for (int i = 0; i < 1300; ++i) run += "a5";
  EXPECT_EQ(output(), plain + complemented + run + "09AFF3");
}

// Ports without the output buffer take the same text byte by byte.
TEST_F(TokenWriter, UnbufferedPortsGetTheSameText) {
  // The constructor has already opened a file port, so that channel is closed before the port type
  // changes and a new one is opened.
  channel_close();
  state.port_type = kPortParallel;
  channel_open();
  ps_put_point(100, 200);
  const Point points[] = {{1, 2}, {3, 4}};
  ps_put_points_backwards(points, 2);
  ps_put_tenths(15);
  EXPECT_EQ(std::string(parallel.printed.begin(), parallel.printed.end()), "100 3099 3 3295 1 3297 1.5 ");
}

TEST(IntMath, PickInRange) {
  // Both bounds belong to the range, and the last argument is the result for a value outside it: 8
  // is beyond 1..7 and gives 3.
  EXPECT_EQ(pick_in_range(0, 1, 7, 1), 1);
  EXPECT_EQ(pick_in_range(7, 1, 7, 1), 7);
  EXPECT_EQ(pick_in_range(8, 1, 7, 3), 3);
  EXPECT_EQ(pick_in_range(-1, -1, 7, 3), -1);
}

TEST(IntMath, MulDivRoundsHalvesAwayFromZero) {
  struct Case {
    std::int16_t a, b, c, expected;
  };
  // 1 * 7 / 2 is 3.5 and gives 4; 3 * 5 / -2 is -7.5 and gives -8. The product may exceed a word,
  // as 300 * 300 does, if the quotient fits. A zero divisor gives 0.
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
