// Text rules at their edges: a change of size mode with scales that happen
// to be equal, justified text whose blanks are words above 255 or that has
// fewer words than its two before the codes, alpha text runs ended by every
// control word, effect commands that switch one bit each, words above 255,
// a command code at the very end of a call (with a word left behind the
// call's count by an earlier call), and escape 21's height across the whole
// coordinate range.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/driver_state.h"
#include "text/text_fixture.h"

namespace psdrv::test {
namespace {

class TextEdgeCases : public TextTest {
 protected:
  void SetUp() override { open_text_document(); }
  std::string hello() { return graphic_text(300, 300, text_codes("Hello")); }
  std::string justified(std::vector<std::int16_t> words) {
    return written_by(11, std::move(words), {100, 200, 500, 0}, 10);
  }
};

// The printer reads the scales by the size mode: after a change of mode the
// numbers last sent mean something else, even when they are the same.
TEST_F(TextEdgeCases, AChangeOfSizeModeWritesScalesEqualToTheLastOnes) {
  hello();  // 12 points: the scales sent are 1200 and 1200
  ASSERT_EQ(state.sent_xscale, 1200);
  written_by(12, {}, {0, 1200});  // 1200 device units high
  ASSERT_EQ(state.text_width, 1200);
  EXPECT_EQ(hello(), crlf("/tszabs true def\n/txscale 1200 def /tyscale 1200 def\nsf\n"
                          "300 2999 (Hello) gtext\n"));
}

TEST_F(TextEdgeCases, JustifiedTextCountsItsBlanksByTheirLowByte) {
  hello();
  struct Case {
    const char* what;
    std::vector<std::int16_t> words;
    const char* written;
  } cases[] = {
      {"a word 0x120 is a blank", {0, 0, 'a', 0x120, 'b', 32, 'c'}, "100 3099 500 2 (a b c)fjt\n"},
      {"a word 0x220 too, and -224 (0xFF20)", {0, 0, 0x220, 'x', -224}, "100 3099 500 2 ( x )fjt\n"},
      {"the two words before the codes are not counted", {32, 32, 'a'}, "100 3099 500 0 (a)fjt\n"},
      {"only the two words before the codes", {0, 0}, "100 3099 500 0 ()fjt\n"},
      {"fewer words than the two before the codes", {0}, "100 3099 500 0 ()fjt\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(justified(c.words), crlf(c.written));
  }
}

// Every word below 32 but the tab ends the run before it, code 0 and
// negative words included, even where it does nothing else.
TEST_F(TextEdgeCases, EveryControlWordEndsTheAlphaRunBeforeIt) {
  alpha_text(text_codes("x"));
  for (const std::int16_t word : {0, 1, 7, 31, -5, -32768}) {
    SCOPED_TRACE(word);
    EXPECT_EQ(alpha_text({'a', word, 'b'}), crlf("(a) atext\n(b) atext\n"));
  }
}

// Each effect command switches its own bit and no other.
TEST_F(TextEdgeCases, EachEffectCommandSwitchesItsOwnBit) {
  alpha_text(text_codes("x"));
  const std::vector<std::int16_t> all_on = {18, '0', 18, '2', 18, '4', 18, 'E'};
  struct Case {
    char off;
    std::int16_t left;  // the effects after it, from all four on
  } cases[] = {{'1', 14}, {'F', 13}, {'3', 11}, {'5', 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.off);
    alpha_text(all_on);
    ASSERT_EQ(state.alpha_effects, 15);
    alpha_text({18, c.off});
    EXPECT_EQ(state.alpha_effects, c.left);
  }
}

// A code 18 that ends the call has no command word: the word behind it in
// the driver's copy of int_in, left there by an earlier call, is no part of
// this one.
TEST_F(TextEdgeCases, ACommandCodeThatEndsTheCallTakesNoWordBehindIt) {
  alpha_text(text_codes("x66"));  // leaves '6' (superscript on) in int_in[1] and [2]
  ASSERT_EQ(state.int_in[1], '6');
  ASSERT_EQ(state.int_in[2], '6');
  EXPECT_EQ(alpha_text({18}), "");
  EXPECT_EQ(state.alpha_super, 0);
  EXPECT_EQ(alpha_text({'y', 18}), crlf("(y) atext\n"));
  EXPECT_EQ(state.alpha_super, 0);
}

// Codes from 127 on are written as their own octal value, words above 255
// too (the first digit kept below 4), whatever the font.
TEST_F(TextEdgeCases, AlphaTextWritesWordsAbove255AsTheirOwnOctalValue) {
  alpha_text(text_codes("x"));
  EXPECT_EQ(alpha_text({0x141, 0x128, 0x1FF, 0x7FFF}), crlf("(\\101\\050\\377\\377) atext\n"));
}

// The height of escape 21's window is |y0 - y1| of the two points as they
// are, never wrapped to 16 bits: from the top to the bottom of the range the
// window is 65535 units high and ends the page, though its 16-bit
// difference would be -1, a window of one line.
TEST_F(TextEdgeCases, TheWindowOfEscape21IsAsHighAsItsPointsAreApart) {
  struct Case {
    std::vector<std::int16_t> points;
    bool ends_the_page;
  } cases[] = {
      {{0, 32767, 0, -32768}, true},
      {{0, -32768, 0, 32767}, true},
      {{0, -20000, 0, -16750}, true},   // 66 lines: none left
      {{0, -20000, 0, -16800}, false},  // 65 lines
      {{0, 32767, 0, 32667}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.points[1]) + " to " + std::to_string(c.points[3]));
    alpha_text({12});  // a fresh page: 66 lines
    alpha_text(text_codes("x"));
    const int lines = std::abs(c.points[1] - c.points[3]) / 50 + 1;
    const std::string written = written_by(5, {}, c.points, 21);
    if (c.ends_the_page) {
      EXPECT_EQ(written.rfind(crlf("%End page\n"), 0), 0U) << written;
    } else {
      EXPECT_EQ(written.rfind("0 " + std::to_string(-50 * lines) + " translate ", 0), 0U) << written;
    }
  }
}

}  // namespace
}  // namespace psdrv::test
