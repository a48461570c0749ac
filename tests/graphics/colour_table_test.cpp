// The colour table, direct colours and the colour cache of put_colour.
#include <gtest/gtest.h>

#include <string>

#include "core/driver_state.h"
#include "graphics/colour.h"
#include "support/document_fixture.h"

namespace psdrv::test {
namespace {

class ColourTest : public DocumentTest {
 protected:
  std::string put(ColourKind kind) {
    mark();
    put_colour(kind);
    return since_mark();
  }
};

TEST_F(ColourTest, IndexedColourIsDefinedOncePerPageAndSelectedOnChange) {
  open_document();
  call(5, {}, 20);  // a page end forgets the colmap entries
  state.line_colour_sel = 2;
  EXPECT_EQ(put(kColourLine), crlf("colmap 2 [1 0 0 ] put\n2 sci\n"));
  EXPECT_EQ(put(kColourLine), "");
  state.marker_colour_sel = 1;
  EXPECT_EQ(put(kColourMarker), crlf("colmap 1 [0 0 0 ] put\n1 sci\n"));
  EXPECT_EQ(put(kColourLine), crlf("2 sci\n"));
}

TEST_F(ColourTest, FirstPageUsesTheTableAsThePreambleHoldsIt) {
  open_document();
  state.line_colour_sel = 15;
  EXPECT_EQ(put(kColourLine), crlf("15 sci\n"));
  call(5, {}, 20);
  EXPECT_EQ(put(kColourLine), crlf("colmap 15 [.5 0 .5 ] put\n15 sci\n"));
}

TEST_F(ColourTest, RepresentationIsClampedAndSentOnItsNextSelection) {
  open_document();
  call(14, {3, 1200, -5, 700});
  state.fill_colour_sel = 3;
  EXPECT_EQ(put(kColourFill), crlf("colmap 3 [1 0 .7 ] put\n3 sci\n"));
  for (std::int16_t index : {16, -1}) {
    call(14, {index, 0, 0, 0});
  }
  EXPECT_EQ(state.colour_table[0].red, 1000) << "indices outside 0..15 change nothing";
}

TEST_F(ColourTest, RedefiningTheCurrentIndexWaitsForAnotherSelection) {
  open_document();
  state.line_colour_sel = 4;
  put(kColourLine);
  call(14, {4, 250, 250, 250});
  EXPECT_EQ(put(kColourLine), "");
  state.line_colour_sel = 1;
  put(kColourLine);
  state.line_colour_sel = 4;
  EXPECT_EQ(put(kColourLine), crlf("colmap 4 [.25 .25 .25 ] put\n4 sci\n"));
}

TEST_F(ColourTest, DirectColourIsWrittenEveryTime) {
  open_document();
  call(5, {17, 1000, 0, 0, 300}, 18500);
  EXPECT_EQ(state.line_colour_sel, -1);
  EXPECT_EQ(put(kColourLine), crlf(".3 setgray\n"));
  EXPECT_EQ(put(kColourLine), crlf(".3 setgray\n"));
  state.colour_output = 1;
  EXPECT_EQ(put(kColourLine), crlf("1 0 0 setrgbcolor\n"));
  EXPECT_EQ(state.last_colour, -1);
}

TEST_F(ColourTest, DirectColourComponentsOutsideTheRangeAreClampedWhenWritten) {
  open_document();
  state.colour_output = 1;
  call(5, {25, 1500, -20, 999, 0}, 18500);
  EXPECT_EQ(put(kColourFill), crlf("1 0 .999 setrgbcolor\n"));
  EXPECT_EQ(state.direct_colour[kColourFill].red, 1500) << "stored as given";
}

TEST_F(ColourTest, DirectColourEscapeNamesTheKindByItsOpcode) {
  open_document();
  struct Case {
    std::int16_t opcode;
    const std::int16_t* selector;
  } cases[] = {{17, &state.line_colour_sel},
               {20, &state.marker_colour_sel},
               {22, &state.text_colour_sel},
               {25, &state.fill_colour_sel}};
  for (const Case& c : cases) {
    call(5, {c.opcode, 1, 2, 3, 4}, 18500);
    EXPECT_EQ(*c.selector, -1) << c.opcode;
  }
  const std::int16_t index_before = state.fill_colour_index;
  call(5, {18, 1, 2, 3, 4}, 18500);
  EXPECT_EQ(state.fill_colour_index, index_before);
}

}  // namespace
}  // namespace psdrv::test
