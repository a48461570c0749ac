// Graphic text byte for byte: the definitions the first text of a page
// writes and the nothing a second one adds, the record chosen for a face and
// style, the encoding and "/mpf", the string escapes, the size modes,
// rotation, alignments, underline, and the justified and positioned forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/driver_state.h"
#include "text/text_fixture.h"

namespace psdrv::test {
namespace {

// The colour table starts as the preamble's; from the second page on, an
// index is defined again before its first use.
const char* const kFirstPageColour = "1 sci\n";
const char* const kLaterPageColour = "colmap 1 [0 0 0 ] put\n1 sci\n";
// The size goes out in hundredths of a point, and the printer does the division: 1200 * 3 / 72 =
// 50 units for 12 points.
const char* const kTwelvePoints = "/tszabs false def\n"
                                  "/txscale 1200 3 mul 72 div def /tyscale 1200 3 mul 72 div def\n";
const char* const kPlainState = "/trotate 0 def\n/halign 0 def\n/valign 0 def\n/tunder false def\n";

// What the first text of a page writes for font n with every other
// attribute at its default.
std::string first_text_state(int n, const char* colour) {
  // The tests compare whole output, so the order here is part of what they check. The closing sf
  // goes with a new face or size; the later tests expect none when just rotation, alignment or
  // underline changes.
  return "/tface " + std::to_string(n) + " def\n" + std::to_string(n) + " encfont\n" +
         "/mpf true def\n" + colour + kTwelvePoints + kPlainState + "sf\n";
}

class GraphicText : public TextTest {
 protected:
  void SetUp() override { open_text_document(); }
  // The host's y runs down from the top and the page's runs up, so y = 300 comes out as 3299 - 300
  // = 2999 in the expected strings.
  std::string hello() { return graphic_text(300, 300, text_codes("Hello")); }
  std::string set(std::int16_t opcode, std::vector<std::int16_t> words, std::vector<std::int16_t> points = {}) {
    return written_by(opcode, std::move(words), std::move(points));
  }
};

TEST_F(GraphicText, FirstTextOfAPageWritesEveryDefinitionTheSecondNone) {
  set(21, {14});
  EXPECT_EQ(hello(), crlf(first_text_state(8, kFirstPageColour) + "300 2999 (Hello) gtext\n"));
  EXPECT_EQ(hello(), crlf("300 2999 (Hello) gtext\n"));
  call(4);
  call(5, {}, 20);
  mark();
  EXPECT_EQ(hello(), crlf(first_text_state(8, kLaterPageColour) + "300 2999 (Hello) gtext\n"))
      << "a new page: everything again, /mpf included";
}

// The record is looked up by face and style bits, then by face alone, then falls back to record 0.
// Face 14 with effects 8 gives record 8, the same as plain face 14, because the underline bit is
// left out of the lookup.
TEST_F(GraphicText, RecordByFaceAndStyleThenFaceThenRecordZero) {
  struct Case {
    std::int16_t face;
    std::int16_t effects;
    int record;
  } cases[] = {
      {2, 5, 7},    // Helvetica-BoldOblique
      {2, 2, 4},    // light: face 2 has no such record, its first is taken
      {14, 4, 10},  // Times-Italic
      {14, 8, 8},   // underline is no style bit
      {1, 1, 1},    // Courier-Bold
      {99, 0, 0},   // a face no record has
  };
  // Neighbouring rows must lead to different records. An unchanged font is not written again, so
  // two rows in sequence with the same record would leave the second without a /tface line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face * 100 + c.effects);
    state.text_font = c.face;
    state.text_effects = c.effects;
    const std::string written = hello();
    // rfind with position 0 can match at the very start and nowhere else, so this checks that
    // /tface is the first thing written and ignores the rest, which differs between the first text
    // and later ones.
    EXPECT_EQ(written.rfind(crlf("/tface " + std::to_string(c.record) + " def\n"), 0), 0U) << written;
  }
}

TEST_F(GraphicText, SymbolKeepsItsEncodingAndWritesMpfFalse) {
  set(21, {14});
  // This text uses up the page's first definitions and encodes font 8, so the comparisons below
  // see just what each change of face adds.
  hello();
  set(21, {128});
  // Traced through: 65 stays A; 200 + 32 = 232, octal 350; 233 + 32 = 265, which wraps past 255 to
  // 9, octal 011; 255 + 32 = 287 wraps to 31, octal 037.
  EXPECT_EQ(graphic_text(300, 300, {65, 200, 233, 255}),
            crlf("/tface 12 def\n/mpf false def\nsf\n300 2999 (A\\350\\011\\037) gtext\n"))
      << "no encfont; codes from 127 are 32 above the host's, kept to three digits";
  set(21, {14});
  EXPECT_EQ(graphic_text(300, 300, {233}), crlf("/tface 8 def\n/mpf true def\nsf\n300 2999 (\\351) gtext\n"))
      << "the font was re-encoded already on this page";
}

// Symbol is the first font on both pages here. If the driver still remembered false from the first
// page, it would leave the line out on the second and the printer would go on with the preamble's
// value.
TEST_F(GraphicText, SymbolOnTheNextPageWritesMpfFalseAgain) {
  set(21, {128});
  EXPECT_NE(hello().find(crlf("/mpf false def\n")), std::string::npos);
  call(4);
  call(5, {}, 20);
  mark();
  EXPECT_NE(hello().find(crlf("/mpf false def\n")), std::string::npos)
      << "the page's restore brought back the preamble's /mpf";
}

// Each word is cut to its low byte before it is escaped: 0x128 becomes 0x28, an opening
// parenthesis, and so still gets its backslash. Code 126 is the last one written as itself; 127 is
// already octal.
TEST_F(GraphicText, StringEscapes) {
  hello();
  struct Case {
    const char* name;
    std::vector<std::int16_t> codes;
    const char* body;
  } cases[] = {
      {"parentheses and backslash", text_codes("A(b)\\"), "A\\(b\\)\\\\"},
      {"codes from 127", {126, 127, 128, 233, 255}, "~\\177\\200\\351\\377"},
      {"a code 0 cuts the string", {65, 66, 0, 67}, "AB"},
      {"words outside 0..255 by their low byte", {0x141, -1, 0x128}, "A\\377\\("},
      {"control codes as octal", {9, 10, 13, 4, 31}, "\\011\\012\\015\\004\\037"},
      {"empty", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(graphic_text(300, 300, c.codes), crlf(std::string("300 2999 (") + c.body + ") gtext\n"));
  }
}

TEST_F(GraphicText, SizeModes) {
  hello();
  // Setting a size writes nothing by itself. The change is held until the next text, which is why
  // each step here is checked through hello().
  EXPECT_EQ(set(12, {}, {0, 50}), "");
  EXPECT_EQ(hello(), crlf("/tszabs true def\n/txscale 50 def /tyscale 50 def\nsf\n300 2999 (Hello) gtext\n"))
      << "the mode changed, so the scales are written even though 50 units are 12 points";
  call_with_points(5, {}, {40, 60}, 18501);
  EXPECT_EQ(hello(), crlf("/tszabs false def\n/txscale 40 def /tyscale 60 def\nsf\n300 2999 (Hello) gtext\n"));
  call(107, {10});
  EXPECT_EQ(hello(), crlf("/tszabs false def\n/txscale 1000 3 mul 72 div def /tyscale 1000 3 mul 72 div def\n"
                          "sf\n300 2999 (Hello) gtext\n"))
      << "the mode changed again, though both write false";
}

// Each row starts from the state the row before it left, so the rows cannot be reordered.
// Alignment {1, 0} writes no /valign because it is 0 already, and the empty result for {0, 4}
// proves something only because /valign 3 was written just before. Rotation comes in tenths of a
// degree and is cut toward zero: -15 is -1.5 degrees and gives -1.
TEST_F(GraphicText, RotationAlignmentsAndUnderline) {
  hello();
  struct Step {
    std::int16_t opcode;
    std::vector<std::int16_t> words;
    const char* written;  // by the text that follows
  } steps[] = {
      {13, {900}, "/trotate 90 def\n"},
      {13, {-15}, "/trotate -1 def\n"},
      {13, {0}, "/trotate 0 def\n"},
      {39, {1, 0}, "/halign 1 def\n"},
      {39, {2, 1}, "/halign 2 def\n/valign 1 def\n"},
      {39, {0, 2}, "/halign 0 def\n/valign 2 def\n"},
      {39, {0, 3}, "/valign 3 def\n"},
      {39, {0, 4}, ""},  // the descent line is drawn as the bottom line
      {39, {0, 5}, "/valign 2 def\n"},  // the top as the ascent line
      {39, {0, 0}, "/valign 0 def\n"},
      {106, {8}, "/tunder true def\n"},
      {106, {0}, "/tunder false def\n"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.opcode * 10000 + s.words[0]);
    set(s.opcode, s.words);
    EXPECT_EQ(hello(), crlf(std::string(s.written) + "300 2999 (Hello) gtext\n"));
  }
}

// A page start makes the driver forget what it wrote. If it marked that with -1, this rotation
// would look as if it were already set and its definition would be missing on the new page.
TEST_F(GraphicText, RotationMinusOneDegreeAfterAPageStart) {
  call(13, {-15});
  hello();
  call(4);
  call(5, {}, 20);
  mark();
  EXPECT_NE(hello().find(crlf("/trotate -1 def\n")), std::string::npos)
      << "nothing remembered is a value no rotation can take";
}

TEST_F(GraphicText, JustifiedTextFastAndGeneralForms) {
  hello();
  std::vector<std::int16_t> words = {0, 0};
  for (std::int16_t c : text_codes("a b")) words.push_back(c);
  // The lambda holds words by reference, so the assignments further down change what the next call
  // sends. The points give the start (100, 200) and the width 500; the number after the width is
  // the count of blanks.
  const auto justified = [&] { return written_by(11, words, {100, 200, 500, 0}, 10); };
  EXPECT_EQ(justified(), crlf("100 3099 500 1 (a b)fjt\n"));
  call(39, {1, 0});
  EXPECT_EQ(justified(), crlf("/halign 1 def\n100 3099 500 1 (a b)jtext\n"));
  call(39, {0, 1});
  EXPECT_EQ(justified(), crlf("/halign 0 def\n/valign 1 def\n100 3099 500 1 (a b)jtext\n"));
  call(39, {0, 0});
  call(13, {900});
  EXPECT_EQ(justified(), crlf("/trotate 90 def\n/valign 0 def\n100 3099 500 1 (a b)jtext\n"))
      << "rotated";
  // The code 0 ends the string after "x ", yet the blank behind it still counts, which makes 2.
  words = {7, 7, 'x', 32, 0, 32};
  call(13, {0});
  EXPECT_EQ(justified(), crlf("/trotate 0 def\n100 3099 500 2 (x )fjt\n"))
      << "the first two words are not read; blanks are counted over every code";
  // With fewer than the two leading words there is no text left: an empty string and no blanks,
  // but the call is still written.
  words = {0};
  EXPECT_EQ(justified(), crlf("100 3099 500 0 ()fjt\n"));
}

TEST_F(GraphicText, PositionedTextFastAndGeneralForms) {
  hello();
  // The first point is the place of the run and the others are offsets from it. The pairs are
  // written last character first, so that the first character lies nearest the top of the operand
  // stack and is the first to be taken off.
  const auto positioned = [&] { return written_by(11, text_codes("ABC"), {100, 200, 60, 0, 120, 0}, 11); };
  EXPECT_EQ(positioned(), crlf("(C)120 (B)60 (A)0 3 100 3099 fet\n"));
  call(39, {1, 0});
  EXPECT_EQ(positioned(), crlf("/halign 1 def\n(C)120 (B)60 (A)0 3 100 3099 fet\n"))
      << "aligned but not rotated: still the fast form";
  call(13, {450});
  EXPECT_EQ(positioned(), crlf("/trotate 45 def\n(C)120 (B)60 (A)0 3 100 3099 etext\n"));
  // Unlike in a plain string, a code 0 does not cut the run: it becomes an empty string with its
  // offset, and the count stays 3. The 45 degree rotation is still set, hence etext.
  EXPECT_EQ(written_by(11, {40, 233, 0}, {0, 0, 10, 0, 20, 0}, 11), crlf("()20 (\\351)10 (\\()0 3 0 3299 etext\n"));
}

}  // namespace
}  // namespace psdrv::test
