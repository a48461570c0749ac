// The attributes that open workstation sets, from the open call's words 1 to
// 9 and from fixed values, whatever the document before it left.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/driver_state.h"
#include "support/document_fixture.h"

namespace psdrv::test {
namespace {

// Words 1 to 9 of the open call: line type, line colour, marker type, marker
// colour, face, text colour, interior, style, fill colour.
struct OpenCase {
  const char* name;
  std::vector<std::int16_t> words;
  std::int16_t line_type, marker_type, text_font, fill_interior, fill_style, fill_tint, fill_colour_index;
};

// The open call's words with words 1 on replaced.
std::vector<std::int16_t> open_with(const std::vector<std::int16_t>& words) {
  std::vector<std::int16_t> all = open_words();
  for (std::size_t i = 0; i < words.size(); ++i) all[i + 1] = words[i];
  return all;
}

class AttributeDefaultsTest : public DocumentTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(AttributeDefaultsTest, OpenCallChoosesSomeDefaults) {
  const OpenCase& k = GetParam();
  const HostCall open = open_workstation(open_with(k.words));
  ASSERT_EQ(open.result, 1);
  EXPECT_EQ(state.line_type, k.line_type);
  EXPECT_EQ(state.marker_type, k.marker_type);
  EXPECT_EQ(state.text_font, k.text_font);
  EXPECT_EQ(state.fill_interior, k.fill_interior);
  EXPECT_EQ(state.fill_style, k.fill_style);
  EXPECT_EQ(state.fill_tint, k.fill_tint);
  EXPECT_EQ(state.fill_colour_index, k.fill_colour_index);
  // The colour words of the open call are not used.
  EXPECT_EQ(state.line_colour_sel, 1);
  EXPECT_EQ(state.marker_colour_sel, 1);
  EXPECT_EQ(state.text_colour_sel, 1);
  EXPECT_EQ(state.fill_colour_sel, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Words, AttributeDefaultsTest,
    ::testing::Values(
        OpenCase{"AllZero", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 3, 2, 0, 1, 0, 0},
        OpenCase{"InRange", {3, 5, 8, 6, 14, 7, 2, 3, 4}, 3, 8, 14, 2, 3, 625, 4},
        OpenCase{"Highest", {7, 15, 8, 15, 2, 15, 4, 24, 15}, 7, 8, 2, 4, 24, 0, 15},
        OpenCase{"OutOfRange", {8, 16, 9, 16, 99, 16, 5, 25, 16}, 1, 3, 2, 0, 1, 0, 1},
        OpenCase{"Negative", {-1, -1, -1, -1, -1, -1, -1, -1, -1}, 1, 3, 2, 0, 1, 0, 1},
        OpenCase{"Courier", {1, 0, 1, 0, 1, 0, 0, 1, 1}, 1, 1, 1, 0, 1, 0, 1},
        // Symbol is loaded, but past the first nine records.
        OpenCase{"SymbolIsNotOffered", {1, 0, 1, 0, 128, 0, 0, 1, 1}, 1, 1, 2, 0, 1, 0, 1},
        OpenCase{"TimesRoman", {1, 0, 1, 0, 14, 0, 0, 1, 1}, 1, 1, 14, 0, 1, 0, 1},
        // The tint follows the style only for the pattern interior.
        OpenCase{"PatternStyleOne", {1, 0, 1, 0, 2, 0, 2, 1, 1}, 1, 1, 2, 2, 1, 875, 1},
        OpenCase{"PatternStyleEight", {1, 0, 1, 0, 2, 0, 2, 8, 1}, 1, 1, 2, 2, 8, 0, 1},
        OpenCase{"PatternStyleNine", {1, 0, 1, 0, 2, 0, 2, 9, 1}, 1, 1, 2, 2, 9, 0, 1},
        OpenCase{"SolidStyleThree", {1, 0, 1, 0, 2, 0, 1, 3, 1}, 1, 1, 2, 1, 3, 0, 1},
        OpenCase{"HatchStyleThree", {1, 0, 1, 0, 2, 0, 3, 3, 1}, 1, 1, 2, 3, 3, 0, 1}),
    [](const ::testing::TestParamInfo<OpenCase>& param_info) { return std::string(param_info.param.name); });

using AttributeDefaults = DocumentTest;

TEST_F(AttributeDefaults, OpenResetsWhatTheLastDocumentSet) {
  open_document();
  call(15, {7});
  call_with_points(16, {}, {9, 0});
  call(108, {1, 2});
  call(18, {5});
  call_with_points(19, {}, {0, 300});
  call(17, {4});
  call(20, {5});
  call(22, {6});
  call(25, {7});
  call(5, {4}, 18500);  // a direct colour for the line
  call(23, {2});
  call(24, {3});
  call(133, {200});
  call(104, {0, 1});
  call(32, {2});
  call(21, {14});
  call_with_points(12, {}, {0, 90});
  call(13, {900});
  call(39, {2, 5});
  call(106, {15});
  call(134, {900});
  call(4);
  call(2);
  // What graphic text and clipping would have left.
  state.sent_mpf = 1;
  state.clip_on = 1;

  open_workstation();
  EXPECT_EQ(state.line_type, 1);
  EXPECT_EQ(state.line_width, 1);
  EXPECT_EQ(state.line_begin_style, 0);
  EXPECT_EQ(state.line_end_style, 0);
  EXPECT_EQ(state.marker_type, 3);
  EXPECT_EQ(state.marker_height, 32);
  EXPECT_EQ(state.line_colour_sel, 1);
  EXPECT_EQ(state.marker_colour_sel, 1);
  EXPECT_EQ(state.text_colour_sel, 1);
  EXPECT_EQ(state.fill_colour_sel, 1);
  EXPECT_EQ(state.fill_colour_index, 0);
  EXPECT_EQ(state.fill_interior, 0);
  EXPECT_EQ(state.fill_style, 1);
  EXPECT_EQ(state.fill_tint, 0);
  EXPECT_EQ(state.perimeter_on, 1);
  EXPECT_EQ(state.perimeter_line_attrs, 0);
  EXPECT_EQ(state.write_mode, 1);
  EXPECT_EQ(state.text_font, 2);
  EXPECT_EQ(state.text_size_x, 1200);
  EXPECT_EQ(state.text_size_y, 1200);
  EXPECT_EQ(state.text_height, 50);
  EXPECT_EQ(state.text_size_mode, 0);
  EXPECT_EQ(state.text_rotation, 0);
  EXPECT_EQ(state.text_halign, 0);
  EXPECT_EQ(state.text_valign, 0);
  EXPECT_EQ(state.text_effects, 0);
  EXPECT_EQ(state.sent_mpf, 2);
  EXPECT_EQ(state.clip_on, 0);
  EXPECT_EQ(state.page_marked, 0);
  EXPECT_EQ(state.pattern_angle, 0);
}

TEST_F(AttributeDefaults, OpenKeepsTextWidthAndTheUserStyles) {
  open_document();
  call_with_points(12, {}, {0, 90});
  std::vector<std::int16_t> pattern(16, 0);
  pattern[0] = 0x0102;
  call_with_points(112, pattern, {});
  call(113, {static_cast<std::int16_t>(0xFF00)});
  call(2);

  open_workstation();
  EXPECT_EQ(state.text_width, 90);
  EXPECT_EQ(state.user_pattern[0], 0x02);
  EXPECT_EQ(state.user_pattern[1], 0x01);
  EXPECT_EQ(state.user_pattern[2], 0x00);
  EXPECT_STREQ(state.user_dash, "[32 32]");
}

TEST_F(AttributeDefaults, OpenForgetsWhatThePrinterWasTold) {
  open_workstation();
  EXPECT_EQ(state.last_colour, kColourUnknown);
  EXPECT_EQ(state.sent_font, kNothingSent);
  EXPECT_EQ(state.sent_size_mode, kNothingSent);
  EXPECT_EQ(state.sent_rotation, kNothingSent);
}

TEST_F(AttributeDefaults, OpenWritesNoAttributes) {
  open_workstation(open_with({3, 0, 8, 0, 14, 0, 2, 3, 4}));
  const std::string text = output();
  EXPECT_EQ(text.find("setdash"), std::string::npos);
  EXPECT_EQ(text.find("setlinewidth"), std::string::npos);
}

TEST_F(AttributeDefaults, LineTypeOfTheOpenCallReachesThePrinterWithTheFirstPage) {
  open_workstation(open_with({2}));
  mark();
  call(10);
  EXPECT_NE(since_mark().find(crlf("UserSoP\n[44 20]0 setdash\n")), std::string::npos);
  EXPECT_EQ(written_by(15, {2}), "");
  EXPECT_EQ(written_by(15, {1}), crlf("[]0 setdash\n"));
}

}  // namespace
}  // namespace psdrv::test
