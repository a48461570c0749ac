// The attribute calls through the entry: what each replies, and what each
// keeps for the drawing and text calls that come after it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/driver_state.h"
#include "support/document_fixture.h"

namespace psdrv::test {
namespace {

// Both numbers go into the control words of a call: the opcode into control[0] and the escape
// number into control[5]. The tables spell out the opcodes as plain numbers. Only the escape that
// sets the text size gets a name, since a row for it has to fill the fourth member of Call too.
constexpr std::int16_t kEscape = 5;
constexpr std::int16_t kEscTextSize = 18501;

// One call of the host: opcode, escape number for opcode 5, words and points
// (x y pairs).
struct Call {
  std::int16_t opcode;
  std::vector<std::int16_t> int_in;
  // The default lets a row stop after the words, as in {21, {14}}. A row that needs points but no
  // words must still write an empty list in between, as in {12, {}, {7, 40}}.
  std::vector<std::int16_t> points = {};
  std::int16_t escape = 0;
};

// One row is one call on a fresh document with its whole reply. The two lists set the expected
// counts as well as the values, so an empty list means that the driver must report a count of
// zero, not that the reply goes unchecked.
struct ReplyCase {
  const char* name;
  Call call;
  std::vector<std::int16_t> int_out;  // the reply words, control[4] of them
  // Must hold an even number of values, because the test halves the size to get the point count:
  // {40, 40, 40, 40} stands for two points.
  std::vector<std::int16_t> pts_out;  // the reply points as x y pairs, control[2] of them
  // In the rows below it is 1 for the calls that set a text or marker size (12, 19, 107 and the
  // size escape) and 0 for the others, the line width call included.
  std::int16_t result;
};

// The class adds no state of its own. It joins the document fixture to a ReplyCase parameter, so
// each row becomes a separate test with its own fixture, and no row can see attributes set by
// another.
class AttributeReplyTest : public DocumentTest, public ::testing::WithParamInterface<ReplyCase> {};

// The call is put together by hand instead of through call_with_points, because the output arrays
// have to be filled before the driver runs. The reply is then read from the same HostCall, which
// call takes and updates.
TEST_P(AttributeReplyTest, RepliesWithTheRealizedValue) {
  const ReplyCase& k = GetParam();
  open_document();
  HostCall c;
  c.control[0] = k.call.opcode;
  c.control[5] = k.call.escape;
  c.int_in = k.call.int_in;
  c.pts_in = k.call.points;
  // Stale words the host left: a reply that claims words it did not write
  // shows them.
  c.int_out.assign(45, -7);
  // -7 is no expected reply value in the table, so an untouched slot cannot pass for an answer.
  // The array is also much longer than the longest expected reply, which is two points or four
  // values.
  c.pts_out.assign(12, -7);
  call(c);

  // The counts are asserted, not just expected, because the next comparisons use them as iterator
  // offsets. A wrong count would otherwise build a range past the end of the array, or one that
  // ends before it begins.
  ASSERT_EQ(c.control[4], static_cast<std::int16_t>(k.int_out.size()));
  ASSERT_EQ(c.control[2], static_cast<std::int16_t>(k.pts_out.size() / 2));
  EXPECT_EQ(std::vector<std::int16_t>(c.int_out.begin(), c.int_out.begin() + c.control[4]), k.int_out);
  EXPECT_EQ(std::vector<std::int16_t>(c.pts_out.begin(), c.pts_out.begin() + 2 * c.control[2]), k.pts_out);
  EXPECT_EQ(c.result, k.result);
}

// Rotation replies fit adding 5 to the tenths and dividing by 10 with the remainder dropped: 3595
// gives 360, -14 gives -9/10 = 0, -15 gives -1, and 32767 gives 3277 only if the sum is wider than
// 16 bits. Point sizes are rounded to whole points first and then scaled by 25/6: 10.50 becomes
// 11, then 45.83, so 46, while 10.49 becomes 10 and then 42. The row names become test names, so
// they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Opcodes, AttributeReplyTest,
    ::testing::Values(
        ReplyCase{"HeightIsPointY", {12, {}, {7, 40}}, {}, {40, 40, 40, 40}, 1},
        ReplyCase{"HeightZeroIsOne", {12, {}, {5, 0}}, {}, {1, 1, 1, 1}, 1},
        ReplyCase{"HeightNegativeIsOne", {12, {}, {5, -3}}, {}, {1, 1, 1, 1}, 1},
        ReplyCase{"RotationRoundsToDegrees", {13, {3595}}, {360}, {}, 0},
        ReplyCase{"RotationSmallNegativeIsZero", {13, {-14}}, {0}, {}, 0},
        ReplyCase{"RotationNegative", {13, {-15}}, {-1}, {}, 0},
        ReplyCase{"RotationLargestDoesNotWrap", {13, {32767}}, {3277}, {}, 0},
        ReplyCase{"LineTypeNineIsOne", {15, {9}}, {1}, {}, 0},
        ReplyCase{"LineTypeZeroIsOne", {15, {0}}, {1}, {}, 0},
        ReplyCase{"LineTypeUser", {15, {7}}, {7}, {}, 0},
        ReplyCase{"LineWidthAsAsked", {16, {}, {4, 9}}, {}, {4, 0}, 0},
        ReplyCase{"LineWidthZeroIsOne", {16, {}, {0, 9}}, {}, {1, 0}, 0},
        ReplyCase{"LineWidthNegativeIsOne", {16, {}, {-20, 9}}, {}, {1, 0}, 0},
        ReplyCase{"LineColour", {17, {15}}, {15}, {}, 0},
        ReplyCase{"LineColourZero", {17, {0}}, {0}, {}, 0},
        ReplyCase{"LineColourSixteenIsOne", {17, {16}}, {1}, {}, 0},
        ReplyCase{"LineColourNegativeIsOne", {17, {-1}}, {1}, {}, 0},
        ReplyCase{"MarkerType", {18, {8}}, {8}, {}, 0},
        ReplyCase{"MarkerTypeNineIsThree", {18, {9}}, {3}, {}, 0},
        ReplyCase{"MarkerTypeZeroIsThree", {18, {0}}, {3}, {}, 0},
        ReplyCase{"MarkerHeight", {19, {}, {5, 100}}, {}, {0, 100}, 1},
        ReplyCase{"MarkerHeightLargest", {19, {}, {5, 1500}}, {}, {0, 1500}, 1},
        ReplyCase{"MarkerHeightSmallIs32", {19, {}, {5, 20}}, {}, {0, 32}, 1},
        ReplyCase{"MarkerHeightLargeIs32", {19, {}, {5, 2000}}, {}, {0, 32}, 1},
        ReplyCase{"MarkerColour", {20, {5}}, {5}, {}, 0},
        ReplyCase{"MarkerColourSixteenIsOne", {20, {16}}, {1}, {}, 0},
        ReplyCase{"FontLoaded", {21, {14}}, {14}, {}, 0},
        ReplyCase{"FontSymbol", {21, {128}}, {128}, {}, 0},
        ReplyCase{"FontNotLoadedIsOne", {21, {99}}, {1}, {}, 0},
        ReplyCase{"TextColour", {22, {3}}, {3}, {}, 0},
        ReplyCase{"TextColourSixteenIsOne", {22, {16}}, {1}, {}, 0},
        ReplyCase{"Interior", {23, {4}}, {4}, {}, 0},
        ReplyCase{"InteriorFiveIsHollow", {23, {5}}, {0}, {}, 0},
        ReplyCase{"InteriorNegativeIsHollow", {23, {-1}}, {0}, {}, 0},
        ReplyCase{"Style", {24, {24}}, {24}, {}, 0},
        ReplyCase{"StyleZeroIsOne", {24, {0}}, {1}, {}, 0},
        ReplyCase{"Style25IsOne", {24, {25}}, {1}, {}, 0},
        ReplyCase{"FillColour", {25, {0}}, {0}, {}, 0},
        ReplyCase{"FillColourSixteenIsOne", {25, {16}}, {1}, {}, 0},
        ReplyCase{"WriteModeNoReply", {32, {2}}, {}, {}, 0},
        ReplyCase{"Alignment", {39, {2, 5}}, {2, 5}, {}, 0},
        ReplyCase{"AlignmentOutOfRangeIsZero", {39, {3, 6}}, {0, 0}, {}, 0},
        ReplyCase{"AlignmentNegativeIsZero", {39, {-1, -1}}, {0, 0}, {}, 0},
        ReplyCase{"PerimeterOff", {104, {0}}, {0}, {}, 0},
        ReplyCase{"PerimeterAnyNonzeroIsOn", {104, {5}}, {1}, {}, 0},
        ReplyCase{"PerimeterOneWordMinusOneIsOn", {104, {-1}}, {1}, {}, 0},
        ReplyCase{"PerimeterKept", {104, {-1, 1}}, {1}, {}, 0},
        ReplyCase{"PerimeterTwoWordsOff", {104, {0, 1}}, {0}, {}, 0},
        ReplyCase{"Effects", {106, {9}}, {9}, {}, 0},
        ReplyCase{"EffectsLowFourBits", {106, {0x7FF3}}, {3}, {}, 0},
        ReplyCase{"EffectsNegative", {106, {-1}}, {15}, {}, 0},
        ReplyCase{"PointSizeTwelve", {107, {12}}, {12}, {50, 50, 50, 50}, 1},
        ReplyCase{"PointSizeZeroIsOne", {107, {0}}, {1}, {4, 4, 4, 4}, 1},
        ReplyCase{"PointSizeNegativeIsOne", {107, {-5}}, {1}, {4, 4, 4, 4}, 1},
        ReplyCase{"PointSizeHundredths", {107, {10, 50}}, {11}, {46, 46, 46, 46}, 1},
        ReplyCase{"PointSizeHundredthsRoundDown", {107, {10, 49}}, {10}, {42, 42, 42, 42}, 1},
        ReplyCase{"PointSizeThirdWordIgnoresHundredths", {107, {10, 50, 0}}, {10}, {42, 42, 42, 42}, 1},
        ReplyCase{"PointSizeLargestThatFits", {107, {327, 67}}, {328}, {1367, 1367, 1367, 1367}, 1},
        ReplyCase{"PointSizeAboveLargestIsClamped", {107, {400}}, {328}, {1367, 1367, 1367, 1367}, 1},
        ReplyCase{"PointSizeWouldWrapNegative", {107, {328}}, {328}, {1367, 1367, 1367, 1367}, 1},
        ReplyCase{"PointSizeWouldWrapPositive", {107, {656}}, {328}, {1367, 1367, 1367, 1367}, 1},
        ReplyCase{"PointSizeVeryNegative", {107, {-700}}, {1}, {4, 4, 4, 4}, 1},
        ReplyCase{"LineEndsNoReply", {108, {1, 2}}, {}, {}, 0},
        ReplyCase{"UserPatternNoReply", {112, std::vector<std::int16_t>(16, 3)}, {}, {}, 0},
        ReplyCase{"UserLineStyleNoReply", {113, {0x0F0F}}, {}, {}, 0},
        ReplyCase{"TintNoReply", {133, {300}}, {}, {}, 0},
        ReplyCase{"PatternRotationNoReply", {134, {900}}, {}, {}, 0},
        ReplyCase{"DeviceSize", {kEscape, {}, {30, 40}, kEscTextSize}, {}, {30, 40, 30, 40}, 1},
        ReplyCase{"DeviceSizeWidthZeroIsHeight", {kEscape, {}, {0, 40}, kEscTextSize}, {}, {40, 40, 40, 40}, 1},
        ReplyCase{"DeviceSizeHeightNegativeIsOne", {kEscape, {}, {30, -5}, kEscTextSize}, {}, {30, 1, 30, 1}, 1},
        ReplyCase{"DeviceSizeBothZero", {kEscape, {}, {0, 0}, kEscTextSize}, {}, {1, 1, 1, 1}, 1}),
    [](const ::testing::TestParamInfo<ReplyCase>& param_info) { return std::string(param_info.param.name); });

// What a sequence of calls leaves in one attribute field.
struct StoreCase {
  const char* name;
  // The calls run in order on one document. Where the expected value could also be the one at
  // open, an earlier call first moves the field away from it: LineEndOutOfRange sets 2 before the
  // bad value has to bring back 0.
  std::vector<Call> calls;
  // A pointer to member lets one test body read whichever field the row names. It only fits
  // std::int16_t members, so the user pattern bytes have tests of their own further down.
  std::int16_t AttributeState::*field;
  std::int16_t expected;
};

// Works like AttributeReplyTest but looks at the state the driver keeps and ignores the replies. A
// call can answer correctly and still store the wrong value, so the two tables cover the same
// opcodes from two sides.
class AttributeStoreTest : public DocumentTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(AttributeStoreTest, KeepsTheValueForLaterCalls) {
  const StoreCase& k = GetParam();
  open_document();
  for (const Call& c : k.calls) call_with_points(c.opcode, c.int_in, c.points, c.escape);
  // The member selection binds more tightly than the pointer-to-member operator, so this reads as
  // state.*(k.field).
  EXPECT_EQ(state.*k.field, k.expected);
}

using A = AttributeState;
// The x of 7 must have no effect: the height call takes y for both height and width, so the rows
// expect a width of 40. It also switches the size mode to 1 but leaves the stored point size
// alone, which still reads 1200 after kPoints12.
const Call kHeight40{12, {}, {7, 40}};
// The point size is kept in hundredths, so 12 is stored as 1200 and {10, 50} as 1050, though the
// height in that last case comes from the rounded 11 points. The stored range is 100 to 32767: {0,
// 99} is raised to 100, and {327, 68} would be 32768, one more than the word can hold, so it stays
// at 32767.
const Call kPoints12{107, {12}};
// Width and height differ so that swapping them would show. This is the one size call that can set
// them apart, and it selects size mode 2.
const Call kDevice30x40{kEscape, {}, {30, 40}, kEscTextSize};

// The tint falls as the style rises: styles 1 to 8 store 1000 - 125 * style, so style 3 gives 625
// and style 8 gives 0. Opcode 133 stores 1000 minus its word, so 300 gives 700, and a word outside
// 0 to 1000 gives 1000. Both write the same field, so the later call wins, except that styles 9
// and 12 do not touch it. A style out of range counts as style 1 here too and does replace the
// tint with 875.
INSTANTIATE_TEST_SUITE_P(
    Fields, AttributeStoreTest,
    ::testing::Values(
        StoreCase{"HeightSetsHeight", {kHeight40}, &A::text_height, 40},
        StoreCase{"HeightSetsWidth", {kHeight40}, &A::text_width, 40},
        StoreCase{"HeightSelectsHeightMode", {kPoints12, kHeight40}, &A::text_size_mode, 1},
        StoreCase{"HeightKeepsPointSize", {kPoints12, kHeight40}, &A::text_size_x, 1200},
        StoreCase{"PointsSelectPointMode", {kHeight40, kPoints12}, &A::text_size_mode, 0},
        StoreCase{"PointsSetSizeX", {{107, {10, 50}}}, &A::text_size_x, 1050},
        StoreCase{"PointsSetSizeY", {{107, {10, 50}}}, &A::text_size_y, 1050},
        StoreCase{"PointsSetHeight", {{107, {10, 50}}}, &A::text_height, 46},
        StoreCase{"PointsSetWidth", {kHeight40, {107, {10, 50}}}, &A::text_width, 46},
        StoreCase{"PointsSmallestSize", {{107, {0}}}, &A::text_size_x, 100},
        StoreCase{"PointsBelowOneWithHundredths", {{107, {0, 99}}}, &A::text_size_y, 100},
        StoreCase{"PointsLargestSize", {{107, {327, 67}}}, &A::text_size_x, 32767},
        StoreCase{"PointsClampedSize", {{107, {327, 68}}}, &A::text_size_x, 32767},
        StoreCase{"PointsWrappingSizeClamped", {{107, {656}}}, &A::text_size_y, 32767},
        StoreCase{"DeviceSetsWidth", {kDevice30x40}, &A::text_width, 30},
        StoreCase{"DeviceSetsHeight", {kDevice30x40}, &A::text_height, 40},
        StoreCase{"DeviceSelectsDeviceMode", {kDevice30x40}, &A::text_size_mode, 2},
        StoreCase{"DeviceWidthFromHeight", {{kEscape, {}, {0, 40}, kEscTextSize}}, &A::text_width, 40},
        StoreCase{"DeviceHeightAtLeastOne", {{kEscape, {}, {30, -5}, kEscTextSize}}, &A::text_height, 1},
        StoreCase{"Rotation", {{13, {3595}}}, &A::text_rotation, 360},
        StoreCase{"FontNotLoaded", {{21, {14}}, {21, {99}}}, &A::text_font, 1},
        StoreCase{"FontLoaded", {{21, {14}}}, &A::text_font, 14},
        StoreCase{"TextColour", {{22, {9}}}, &A::text_colour_sel, 9},
        StoreCase{"HorizontalAlignment", {{39, {1, 4}}}, &A::text_halign, 1},
        StoreCase{"VerticalAlignment", {{39, {1, 4}}}, &A::text_valign, 4},
        StoreCase{"Effects", {{106, {0x0035}}}, &A::text_effects, 5},
        StoreCase{"LineColour", {{17, {12}}}, &A::line_colour_sel, 12},
        StoreCase{"LineColourDefault", {{17, {12}}, {17, {99}}}, &A::line_colour_sel, 1},
        StoreCase{"LineBegin", {{108, {1, 2}}}, &A::line_begin_style, 1},
        StoreCase{"LineEnd", {{108, {1, 2}}}, &A::line_end_style, 2},
        StoreCase{"LineBeginOutOfRange", {{108, {1, 2}}, {108, {3, -1}}}, &A::line_begin_style, 0},
        StoreCase{"LineEndOutOfRange", {{108, {1, 2}}, {108, {3, -1}}}, &A::line_end_style, 0},
        StoreCase{"MarkerType", {{18, {5}}}, &A::marker_type, 5},
        StoreCase{"MarkerHeight", {{19, {}, {0, 700}}}, &A::marker_height, 700},
        StoreCase{"MarkerHeightDefault", {{19, {}, {0, 700}}, {19, {}, {0, 2000}}}, &A::marker_height, 32},
        StoreCase{"MarkerColour", {{20, {7}}}, &A::marker_colour_sel, 7},
        StoreCase{"FillColourSelector", {{25, {6}}}, &A::fill_colour_sel, 6},
        StoreCase{"FillColourIndex", {{25, {6}}}, &A::fill_colour_index, 6},
        StoreCase{"FillColourIndexZero", {{25, {6}}, {25, {0}}}, &A::fill_colour_index, 0},
        StoreCase{"FillColourIndexDefault", {{25, {0}}, {25, {16}}}, &A::fill_colour_index, 1},
        StoreCase{"Interior", {{23, {3}}}, &A::fill_interior, 3},
        StoreCase{"Style", {{24, {17}}}, &A::fill_style, 17},
        // The tint of the pattern styles, and what leaves it alone.
        StoreCase{"TintStyle1", {{24, {1}}}, &A::fill_tint, 875},
        StoreCase{"TintStyle2", {{24, {2}}}, &A::fill_tint, 750},
        StoreCase{"TintStyle3", {{24, {3}}}, &A::fill_tint, 625},
        StoreCase{"TintStyle4", {{24, {4}}}, &A::fill_tint, 500},
        StoreCase{"TintStyle5", {{24, {5}}}, &A::fill_tint, 375},
        StoreCase{"TintStyle6", {{24, {6}}}, &A::fill_tint, 250},
        StoreCase{"TintStyle7", {{24, {7}}}, &A::fill_tint, 125},
        StoreCase{"TintStyle8", {{24, {8}}}, &A::fill_tint, 0},
        StoreCase{"TintDefaultStyleIsStyle1", {{24, {8}}, {24, {25}}}, &A::fill_tint, 875},
        StoreCase{"TintKeptByStyle12", {{24, {3}}, {24, {12}}}, &A::fill_tint, 625},
        StoreCase{"TintKeptByInterior", {{24, {3}}, {23, {1}}}, &A::fill_tint, 625},
        StoreCase{"TintFromOpcode133", {{24, {3}}, {133, {300}}}, &A::fill_tint, 700},
        StoreCase{"TintFull", {{133, {1000}}}, &A::fill_tint, 0},
        StoreCase{"TintAboveRangeIsLightest", {{133, {1001}}}, &A::fill_tint, 1000},
        StoreCase{"TintNegativeIsLightest", {{133, {-1}}}, &A::fill_tint, 1000},
        StoreCase{"Tint133KeptByStyle9", {{133, {300}}, {24, {9}}}, &A::fill_tint, 700},
        StoreCase{"Tint133ReplacedByStyle8", {{133, {300}}, {24, {8}}}, &A::fill_tint, 0},
        StoreCase{"WriteModeAsGiven", {{32, {-5}}}, &A::write_mode, -5},
        // The perimeter: two words may keep the switch and always set the
        // line-attribute flag; other counts set the switch only.
        StoreCase{"PerimeterOffOneWord", {{104, {0}}}, &A::perimeter_on, 0},
        StoreCase{"PerimeterOneWordKeepsFlag", {{104, {-1, 9}}, {104, {0}}}, &A::perimeter_line_attrs, 9},
        StoreCase{"PerimeterMinusOneKeepsOff", {{104, {0}}, {104, {-1, 1}}}, &A::perimeter_on, 0},
        StoreCase{"PerimeterMinusOneKeepsOn", {{104, {-1, 1}}}, &A::perimeter_on, 1},
        StoreCase{"PerimeterTwoWordsSetFlag", {{104, {-1, 1}}}, &A::perimeter_line_attrs, 1},
        StoreCase{"PerimeterFlagAsGiven", {{104, {0, -300}}}, &A::perimeter_line_attrs, -300},
        StoreCase{"PerimeterTwoWordsOn", {{104, {0}}, {104, {3, 0}}}, &A::perimeter_on, 1},
        StoreCase{"PerimeterThreeWordsIgnoreFlag", {{104, {-1, 9}}, {104, {0, 4, 4}}}, &A::perimeter_line_attrs, 9},
        StoreCase{"PerimeterThreeWordsSwitch", {{104, {0, 4, 4}}}, &A::perimeter_on, 0}),
    [](const ::testing::TestParamInfo<StoreCase>& param_info) { return std::string(param_info.param.name); });

using AttributeCalls = DocumentTest;

// Font 99 in the tables shows that an unknown face is answered with 1. Getting 50 back therefore
// proves that the escape added the face to the fonts that opcode 21 searches, so the definition
// has to come before the selection.
TEST_F(AttributeCalls, FontDefinedByEscapeIsAccepted) {
  open_document();
  // A resident font with face 50, named "Foo".
  call_with_points(kEscape, {128, 50, 0, 0, 0, 'F', 'o', 'o'}, {}, 26);
  const HostCall c = call_with_points(21, {50}, {});
  EXPECT_EQ(c.int_out[0], 50);
  EXPECT_EQ(state.text_font, 50);
}

TEST_F(AttributeCalls, UserPatternTakesEachWordLowByteFirst) {
  open_document();
  std::vector<std::int16_t> words;
  // Each word packs two consecutive numbers, the even one in the low byte: word 0 is 0x0100 and
  // word 15 is 0x1F1E. Stored low byte first, each byte equals its own index, so a swapped pair or
  // a shifted word shows at once.
  for (int i = 0; i < 16; ++i) words.push_back(static_cast<std::int16_t>(0x0100 * (2 * i + 1) + 2 * i));
  call_with_points(112, words, {});
  for (std::size_t i = 0; i < kUserPatternBytes; ++i) {
    EXPECT_EQ(state.user_pattern[i], i) << "byte " << i;
  }
}

TEST_F(AttributeCalls, UserPatternOfFewerWordsIsPaddedWithZeros) {
  open_document();
  // Fills the pattern with 0xFF first. Without this the zeros expected after the short call could
  // simply be left from the opening of the document.
  call_with_points(112, std::vector<std::int16_t>(16, -1), {});
  // 0xA55A does not fit a signed word, and a braced list refuses such a narrowing, hence the cast.
  // 0x1234 fits and needs none.
  call_with_points(112, {0x1234, static_cast<std::int16_t>(0xA55A)}, {});
  const std::vector<std::uint8_t> expected = {0x34, 0x12, 0x5A, 0xA5};
  for (std::size_t i = 0; i < kUserPatternBytes; ++i) {
    EXPECT_EQ(state.user_pattern[i], i < expected.size() ? expected[i] : 0) << "byte " << i;
  }
}

TEST_F(AttributeCalls, UserPatternWithoutWordsIsEmpty) {
  open_document();
  call_with_points(112, std::vector<std::int16_t>(16, -1), {});
  // A call without words still counts as a definition: it clears the pattern set just before
  // instead of leaving it in force.
  call(112);
  for (std::size_t i = 0; i < kUserPatternBytes; ++i) EXPECT_EQ(state.user_pattern[i], 0) << "byte " << i;
}

TEST_F(AttributeCalls, UserPatternReadsSixteenWordsOfALongerCall) {
  open_document();
  std::vector<std::int16_t> words(20, 0x0101);
  // This is the first word past the sixteen that may be used. Its bytes are 0xFF where the others
  // are 1, so it would show if it landed in the pattern.
  words[16] = -1;
  call_with_points(112, words, {});
  for (std::size_t i = 0; i < kUserPatternBytes; ++i) EXPECT_EQ(state.user_pattern[i], 1) << "byte " << i;
}

// Angles are in tenths of a degree, and the expected value is one of 0, 900, 1800 and 2700. The
// landscape word goes to escape 27 before the angle goes to opcode 134.
struct RotationCase {
  std::int16_t landscape;
  std::int16_t angle;
  std::int16_t expected;
};

// The results fit (angle + 450) / 900 with the fraction dropped, times 900, brought into 0 to
// 2700. 1349 gives 1799/900 = 1, so 900, while 1350 gives exactly 2, so 1800. -1400 gives -950/900
// = -1, so -900, which is 2700. On a turned page another 900 comes off, which makes that 1800. The
// sum needs more than 16 bits: 32767 + 450 would wrap.
TEST_F(AttributeCalls, PatternRotationIsTheNearestQuarterTurn) {
  open_document();
  const RotationCase cases[] = {
      {0, 900, 900},     {0, 1349, 900},    {0, 1350, 1800},   {0, -900, 0},      {0, -1400, 2700},
      {0, 0, 0},         {0, 449, 0},       {0, 450, 900},     {0, -449, 0},      {0, -450, 0},
      {0, -451, 0},      {0, -1350, 2700},  {0, 2700, 2700},   {0, 3149, 2700},   {0, 3150, 0},
      {0, 3600, 0},      {0, 4050, 900},
      // Negative angles round toward zero first, so they land a quarter
      // turn ahead of the nearest.
      {0, -3600, 900},   {0, -4500, 0},
      // Angles near the ends of the word do not wrap.
      {0, 32767, 0},     {0, -32768, 900},
      // A turned page takes a quarter turn off, whatever value turned it.
      {1, 900, 0},       {1, 0, 2700},      {1, 2700, 1800},   {1, -1400, 1800},  {2, 1800, 900},
      {-1, 3600, 2700},  {1, 32767, 2700},
  };
  for (const RotationCase& k : cases) {
    SCOPED_TRACE(testing::Message() << "landscape " << k.landscape << ", angle " << k.angle);
    // The orientation must be set first, because opcode 134 takes the quarter turn off according
    // to the page in force when it is called. Whatever angle the previous case left, and this
    // escape may have turned, is overwritten by the next call.
    call(kEscape, {k.landscape}, 27);
    call(134, {k.angle});
    EXPECT_EQ(state.pattern_angle, k.expected);
  }
}

TEST_F(AttributeCalls, OrientationTurnsThePatternsAsOpcode134Would) {
  open_workstation();
  EXPECT_EQ(state.pattern_angle, 0);
  struct Step {
    std::int16_t landscape;
    std::int16_t expected;
  };
  // Only a change between portrait and landscape turns.
  const Step steps[] = {{1, 2700}, {2, 2700}, {1, 2700}, {0, 0}, {0, 0}, {-1, 2700}};
  // The steps build on each other. Going to landscape takes 900 off, so 0 becomes 2700, and going
  // back adds it again. Passing from 1 to 2 is no change of orientation; if it turned the patterns
  // again, the second step would give 1800.
  for (const Step& k : steps) {
    SCOPED_TRACE(testing::Message() << "landscape " << k.landscape);
    call(kEscape, {k.landscape}, 27);
    EXPECT_EQ(state.pattern_angle, k.expected);
  }
  // What opcode 134 set is turned back on a portrait page, and turned again
  // for landscape.
  call(134, {900});
  // The last step left the page in landscape with -1, so the 900 asked for loses its quarter turn
  // and is kept as 0.
  EXPECT_EQ(state.pattern_angle, 0);
  call(kEscape, {0}, 27);
  EXPECT_EQ(state.pattern_angle, 900);
  call(kEscape, {1}, 27);
  EXPECT_EQ(state.pattern_angle, 0);
  // The same angle as with opcode 134 and 0 on the landscape page.
  call(134, {0});
  EXPECT_EQ(state.pattern_angle, 2700);
}

TEST_F(AttributeCalls, FieldsChangeWhileOutputIsSwitchedOff) {
  open_document();
  // The first block that reaches the file fails: all output stops.
  files.fail_write_at = 0;
  alerts.answers.assign(8, 1);
  // Widths 3 and 5 alternate because a width already in force writes nothing. Each call thus adds
  // output until a block is full and goes to the failing file. The limit of 200 ends the loop if
  // the failure never switches output off.
  for (int i = 0; i < 200 && state.output_suppressed == 0; ++i) {
    call_with_points(16, {}, {static_cast<std::int16_t>(3 + 2 * (i % 2)), 0});
  }
  // Without this the rest would prove nothing, since the fields also change while output is on.
  ASSERT_NE(state.output_suppressed, 0);
  mark();
  const HostCall type = call(15, {2});
  const HostCall size = call_with_points(107, {20}, {});
  // A new line type would normally write a setdash line, so the empty text shows that the
  // suppression held, while the checks below show that the fields and replies went on as usual.
  EXPECT_EQ(since_mark(), "");
  EXPECT_EQ(state.line_type, 2);
  EXPECT_EQ(type.int_out[0], 2);
  EXPECT_EQ(state.text_size_x, 2000);
  EXPECT_EQ(size.int_out[0], 20);
  EXPECT_EQ(size.result, 1);
}

}  // namespace
}  // namespace psdrv::test
