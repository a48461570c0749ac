// The call-script reader: numbers, strings, fields, comments and the line
// numbers of its errors.
#include "call_script.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

namespace psdrv::script {
namespace {

// Most tests here run tables of short scripts through the number parser, parse_script, the
// one-line reader or the stream reader, and compare the calls or the fault that come out. A
// reading gives either calls or one fault with a line and a message, and the fault cases match
// that message word for word. parse_script also serves as the reference: the one-line and stream
// tests read the same text both ways and expect the same result. The two differ on a fault, since
// parse_script then gives no calls, while ScriptReader has already handed out those before it. The
// last test puts CheckedCalls on top of a ScriptReader to hold a second reading to the count of a
// first.
struct NumberCase {
  const char* text;
  // Empty means that the text must be refused. Malformed text such as "12a" and a number outside
  // the range such as "65536" look the same at this level.
  std::optional<long> expected;
};

TEST(ScriptNumber, ParsesDecimalAndHexWithinTheWordRange) {
  // The range takes a 16-bit word written as signed or unsigned, so -32768 and 65535 both pass and
  // their outer neighbours do not. A leading zero does not mean octal, hexadecimal takes no minus
  // sign, and the very long digit strings must be refused instead of wrapping round to a value
  // inside the range.
  const NumberCase cases[] = {
      {"0", 0},
      {"007", 7},
      {"65535", 65535},
      {"65536", std::nullopt},
      {"-32768", -32768},
      {"-32769", std::nullopt},
      {"0x0", 0},
      {"0xFFFF", 65535},
      {"0X1a", 26},
      {"0x10000", std::nullopt},
      {"0x", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+1", std::nullopt},
      {"1e3", std::nullopt},
      {"12a", std::nullopt},
      {"-0x1", std::nullopt},
      {"0xg", std::nullopt},
      {" 1", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"-99999999999999999999999", std::nullopt},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(parse_script_number(c.text, -32768, 65535), c.expected) << "'" << c.text << "'";
  }
}

// The expected counts are kept apart from the expected lists because nint= and npts= can declare
// more than the script gives: "6 nint=200 int=1,2" has two words and a count of 200. pts_count
// counts points, not numbers, so pts=1,2,3,4 gives 2.
struct GoodCase {
  const char* script;
  int line;
  std::int16_t opcode;
  std::int16_t sub;
  // Words are held as signed 16-bit values, so 65535 is expected as -1 and 0x8000 as -32768. A
  // character of a string is not sign-extended: \xff gives 255.
  std::vector<std::int16_t> int_in;
  std::vector<std::int16_t> pts_in;
  std::uint16_t int_count;
  std::uint16_t pts_count;
  // Empty when the line has no ctl6= field, which differs from a handle of 0. The value wraps like
  // a word, so ctl6=0xFFFF gives -1.
  std::optional<std::int16_t> handle;
};

TEST(CallScript, ReadsOneCallPerLine) {
  const GoodCase cases[] = {
      {"polyline pts=1,2,3,4", 1, 6, 0, {}, {1, 2, 3, 4}, 0, 2, {}},
      {"6 int=65535,-1,0x8000,32767", 1, 6, 0, {-1, -1, -32768, 32767}, {}, 4, 0, {}},
      {"graphic_text pts=10,20 int=\"A,B#C\"", 1, 8, 0, {65, 44, 66, 35, 67}, {10, 20}, 5, 1, {}},
      {R"(8 int="\\\"\n\r\t\x41\xff")", 1, 8, 0, {92, 34, 10, 13, 9, 65, 255}, {}, 7, 0, {}},
      {"8 int=\"a b\"", 1, 8, 0, {97, 32, 98}, {}, 3, 0, {}},
      {"8 int=1,\"\",2", 1, 8, 0, {1, 2}, {}, 2, 0, {}},
      {"8 int=\"x\",\"y\",0", 1, 8, 0, {120, 121, 0}, {}, 3, 0, {}},
      {"8 int=\"#\"  # a comment with a \" quote", 1, 8, 0, {35}, {}, 1, 0, {}},
      {"form_advance", 1, 5, 20, {}, {}, 0, 0, {}},
      {"form_advance_22", 1, 5, 22, {}, {}, 0, 0, {}},
      {"set_text_size pts=5,7", 1, 5, 18501, {}, {5, 7}, 0, 1, {}},
      {"bar pts=1,2,3,4", 1, 11, 1, {}, {1, 2, 3, 4}, 0, 2, {}},
      {"curved_fill_area_primitive", 1, 11, 13, {}, {}, 0, 0, {}},
      {"escape sub=22", 1, 5, 22, {}, {}, 0, 0, {}},
      {"5 sub=0xFFFF", 1, 5, -1, {}, {}, 0, 0, {}},
      {"3 sub=7", 1, 3, 7, {}, {}, 0, 0, {}},
      {"6 nint=200 int=1,2", 1, 6, 0, {1, 2}, {}, 200, 0, {}},
      {"6 npts=4096 pts=1,2", 1, 6, 0, {}, {1, 2}, 0, 4096, {}},
      {"6 nint=65535 npts=0", 1, 6, 0, {}, {}, 65535, 0, {}},
      {"6 nint=2 int=1,2", 1, 6, 0, {1, 2}, {}, 2, 0, {}},
      {"6 ctl6=-5", 1, 6, 0, {}, {}, 0, 0, -5},
      {"6 ctl6=0xFFFF", 1, 6, 0, {}, {}, 0, 0, -1},
      {"6 int= pts=", 1, 6, 0, {}, {}, 0, 0, {}},
      {"-1", 1, -1, 0, {}, {}, 0, 0, {}},
      {"65535", 1, -1, 0, {}, {}, 0, 0, {}},
      {"0x66", 1, 102, 0, {}, {}, 0, 0, {}},
      {"  # only a comment\n\n\t \nclose_workstation # trailing", 4, 2, 0, {}, {}, 0, 0, {}},
      {"\t  6\t pts=1,2  ", 1, 6, 0, {}, {1, 2}, 0, 1, {}},
      {"#\n#\r\n\r\n2\r\n", 4, 2, 0, {}, {}, 0, 0, {}},
  };
  for (const GoodCase& c : cases) {
    const ParsedScript parsed = parse_script(c.script);
    // The message after << is evaluated only when the assertion fails, that is when there is an
    // error to dereference.
    ASSERT_FALSE(parsed.error) << c.script << ": " << parsed.error->message;
    // ASSERT leaves the test here on a wrong size, so calls[0] below is not reached with an empty
    // list.
    ASSERT_EQ(parsed.calls.size(), 1u) << c.script;
    const ScriptCall& call = parsed.calls[0];
    EXPECT_EQ(call.line, c.line) << c.script;
    EXPECT_EQ(call.opcode, c.opcode) << c.script;
    EXPECT_EQ(call.sub_function, c.sub) << c.script;
    EXPECT_EQ(call.int_in, c.int_in) << c.script;
    EXPECT_EQ(call.pts_in, c.pts_in) << c.script;
    EXPECT_EQ(call.int_in_count(), c.int_count) << c.script;
    EXPECT_EQ(call.pts_in_count(), c.pts_count) << c.script;
    EXPECT_EQ(call.handle, c.handle) << c.script;
  }
}

TEST(CallScript, KeepsTheOrderAndLinesOfManyCalls) {
  const ParsedScript parsed = parse_script(
      "open_workstation\n\n# x\nset_line_colour_index int=2\n"
      "update_workstation\nform_advance\n2");
  ASSERT_FALSE(parsed.error);
  ASSERT_EQ(parsed.calls.size(), 5u);
  const int lines[] = {1, 4, 5, 6, 7};
  const std::int16_t opcodes[] = {1, 17, 4, 5, 2};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(parsed.calls[i].line, lines[i]);
    EXPECT_EQ(parsed.calls[i].opcode, opcodes[i]);
  }
}

TEST(CallScript, EmptyScriptHasNoCalls) {
  // A script without calls is a valid script: the list is empty and no error is set.
  // read_script_line treats such text differently and refuses it.
  for (const char* script : {"", "\n\n", "# nothing\n   \n"}) {
    const ParsedScript parsed = parse_script(script);
    EXPECT_FALSE(parsed.error);
    EXPECT_TRUE(parsed.calls.empty());
  }
}

// Used for the field and syntax faults here and again for the character set faults further down.
struct BadCase {
  const char* script;
  int line;
  const char* message;  // the whole message
};

// Every message says which field is wrong and, where it helps, the item
// within it (counted from 1, with the word or point it would give) or the
// column of the line (from 1).
TEST(CallScript, ReportsTheFirstFaultWithItsLineFieldAndPlaceAndNoCalls) {
  // Items and words are numbered separately, because a string is one item but gives a word for
  // each character. In int="a,b",12x the string fills words 0 to 2, so the bad number is item 2
  // and word [3]. For points, items 1 to 4 fill p0 and p1, which makes item 5 p2.x. An
  // unterminated string is reported at its opening quote (column 7 in 8 int="abc), and an unknown
  // escape at its backslash (column 9 in 8 int="a\q").
  const BadCase cases[] = {
      {"2\npolylin\n", 2, "unknown call 'polylin'; did you mean polyline?"},
      {"polyline\nPolyline", 2, "unknown call 'Polyline'; did you mean polyline?"},
      {"set_line_color_index int=2", 1, "unknown call 'set_line_color_index'; did you mean set_line_colour_index?"},
      {"circel pts=1,2,3,4,5,6", 1, "unknown call 'circel'; did you mean circle?"},
      {"bogus", 1, "unknown call 'bogus'"},
      {"70000", 1, "the opcode: 70000 is out of range (-32768 to 65535)"},
      {"-32769", 1, "the opcode: -32769 is out of range (-32768 to 65535)"},
      {"6x", 1, "the opcode: bad number '6x'"},
      {"int=1", 1, "expected a call name or opcode before the field 'int=1'"},
      {"6 int=1,,2", 1, "field int=, item 2 (word [1]): empty item"},
      {"6 int=1,", 1, "field int=, item 2 (word [1]): empty item"},
      {"6 int=,1", 1, "field int=, item 1 (word [0]): empty item"},
      {"6 int=1,2,3,4,5,6,7,8,9,10,11,70000", 1,
       "field int=, item 12 (word [11]): 70000 is out of range (-32768 to 65535)"},
      {"6 int=-32769", 1, "field int=, item 1 (word [0]): -32769 is out of range (-32768 to 65535)"},
      {"6 int=\"a,b\",12x", 1, "field int=, item 2 (word [3]): bad number '12x'"},
      {"6 int=0x10000", 1, "field int=, item 1 (word [0]): 0x10000 is out of range (-32768 to 65535)"},
      {"6 pts=1,2,3", 1, "field pts=: x,y pairs are needed, but 3 numbers are given"},
      {"6 pts=1,2,3,4,x", 1, "field pts=, item 5 (p2.x): bad number 'x'"},
      {"6 pts=1,\"a\"", 1, "field pts=, item 2 (p0.y): bad number '\"a\"'"},
      {"6 pts=1,,2,3", 1, "field pts=, item 2 (p0.y): empty item"},
      {"6 pts=0x10000,1", 1, "field pts=, item 1 (p0.x): 0x10000 is out of range (-32768 to 65535)"},
      {"6 foo=1", 1,
       "column 3: unknown field 'foo' (the fields are sub= int= pts= nint= npts= ctl6= page= "
       "port= file= line_type= marker_type= face= fill_interior= fill_style= fill_colour=; all "
       "but the first six belong to open_workstation)"},
      {"6 int=1 int=2", 1, "field int=, column 9: given twice"},
      {"6 nint=1 int=1,2", 1, "field nint=: 1 is less than the 2 words given"},
      {"6 npts=1 pts=1,2,3,4", 1, "field npts=: 1 is less than the 2 points listed"},
      {"6 nint=65536", 1, "field nint=: 65536 is out of range (0 to 65535)"},
      {"6 nint=-1", 1, "field nint=: -1 is out of range (0 to 65535)"},
      {"6 npts=x", 1, "field npts=: bad number 'x'"},
      {"6 sub=", 1, "field sub=: bad number ''"},
      {"6 ctl6=65536", 1, "field ctl6=: 65536 is out of range (-32768 to 65535)"},
      {"bar sub=2", 1, "field sub=: cannot be given with 'bar', whose name sets the sub-function"},
      {"8 int=\"abc", 1, "field int=, column 7: unterminated string"},
      {"8 int=1,\"abc\\", 1, "field int=, column 9: unterminated string"},
      {"8 pts=1,2 \"abc", 1, "column 11: unterminated string"},
      {"8 int=\"a\\q\"", 1, "field int=, column 9: unknown escape '\\q' in a string"},
      {"8 int=\"\\x4\"", 1, "field int=, column 8: \\x in a string needs two hexadecimal digits"},
      {"8 int=\"\\x4g\"", 1, "field int=, column 8: \\x in a string needs two hexadecimal digits"},
      {"8 int=\"a\"1", 1, "field int=, column 10: expected ',' after a string"},
      {"6 junk", 1, "column 3: expected a field NAME=VALUE, not 'junk'"},
      {"6  =5", 1, "column 4: expected a field NAME=VALUE, not '=5'"},
      {"6 \x01=5", 1, "column 3: unknown field '\\x01' (the fields are sub= int= pts= nint= npts= "
                      "ctl6= page= port= file= line_type= marker_type= face= fill_interior= "
                      "fill_style= fill_colour=; all but the first six belong to open_workstation)"},
      {"1\n2\n\n# x\n6 pts=1\n", 5, "field pts=: x,y pairs are needed, but 1 number is given"},
      {"1\r\n2\r\n3 bad\r\n", 3, "column 3: expected a field NAME=VALUE, not 'bad'"},
  };
  for (const BadCase& c : cases) {
    const ParsedScript parsed = parse_script(c.script);
    // The lines below dereference the error, so the test has to stop here if there is none.
    ASSERT_TRUE(parsed.error) << c.script;
    EXPECT_EQ(parsed.error->line, c.line) << c.script;
    EXPECT_EQ(parsed.error->message, c.message) << c.script;
    // Calls read before the fault are dropped too: in "2\npolylin\n" the first line is good, yet
    // the result holds no call.
    EXPECT_TRUE(parsed.calls.empty()) << c.script;
  }
}

// A script is UTF-8 text: each character of a text call's string gives its
// code in code page 437, the driver's character set, as \xHH gives any
// byte; a character the code page lacks, or bytes that are not UTF-8, are a
// fault at their column. The strings of the other calls are names for the
// host and keep their bytes.
TEST(CallScript, StringsOfTheTextCallsAreUtf8TextInCodePage437) {
  // The letter é is the two bytes C3 A9 in UTF-8. A text call gets the one word 0x82, while
  // bit_image gets both bytes. In "5 int=\"é\" sub=25" the sub-function that makes it a text call
  // comes after the string, so the outcome must not depend on the order of the fields. The
  // characters stand directly in these literals, so this source has to be stored and compiled as
  // UTF-8.
  const struct {
    const char* line;
    std::vector<std::int16_t> words;
  } good[] = {
      {"alpha_text_output int=\"é\"", {0x82}},
      {"justified_text int=0,0,\"é\"", {0, 0, 0x82}},
      {"positioned_text int=\"é\"", {0x82}},
      {"escape sub=25 int=\"é\"", {0x82}},
      {"5 int=\"é\" sub=25", {0x82}},
      {"11 int=\"é\" sub=11", {0x82}},
      {"8 sub=3 int=\"é\"", {0x82}},
      // Names: the bytes as written.
      {"bit_image int=1,1,1,0,0,\"Café\"", {1, 1, 1, 0, 0, 'C', 'a', 'f', 0xC3, 0xA9}},
      {"include_postscript_file int=1,0,0,\"€\\xe9\"", {1, 0, 0, 0xE2, 0x82, 0xAC, 0xE9}},
      {"5 int=\"é\" sub=23", {0xC3, 0xA9}},
      {"1 int=1,1,1,1,1,1,1,1,1,1,0,0,\"\xe9\",0", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0xE9, 0}},
      {"8 int=\"Café\"", {'C', 'a', 'f', 0x82}},
      {"8 int=\"Ça coûte 5 £; ß µ ± ½\"",
       parse_script("8 int=\"\\x80a co\\x96te 5 \\x9c; \\xe1 \\xe6 \\xf1 \\xab\"").calls.at(0).int_in},
      {"8 int=\"╔═╗\",1,\"αΩ\"", {0xC9, 0xCD, 0xBB, 1, 0xE0, 0xEA}},
      {"8 int=\"\\xe9\\x80\"", {0xE9, 0x80}},
      {"8 int=\"\u00a0\"", {0xFF}},
  };
  for (const auto& c : good) {
    const ParsedScript parsed = parse_script(c.line);
    ASSERT_FALSE(parsed.error) << c.line << ": " << parsed.error->message;
    // at(0) throws if there is no call, which fails the test instead of reading past the end of
    // the list.
    EXPECT_EQ(parsed.calls.at(0).int_in, c.words) << c.line;
  }
  // The column is that of the character or byte at fault, not of the string it is in: in 8 int="5
  // €" the quote is column 7 and the euro sign column 10. The last case has its sub= after the
  // string, and the fault must still point back into the string at column 8.
  const BadCase bad[] = {
      {"# ok\n8 int=\"5 €\"", 2,
       "field int=, column 10: U+20AC is not a character of code page 437, the driver's character "
       "set; \\xHH in a string gives any byte"},
      {"8 int=1,\"ab\xe9\"", 1,
       "field int=, column 12: the byte \\xe9 is not UTF-8; a script is UTF-8 text, and \\xHH "
       "in a string gives any byte"},
      {"8 int=\"\xc3\"", 1,
       "field int=, column 8: the byte \\xc3 is not UTF-8; a script is UTF-8 text, and \\xHH in "
       "a string gives any byte"},
      {"5 int=\"€\" sub=25", 1,
       "field int=, column 8: U+20AC is not a character of code page 437, the driver's character "
       "set; \\xHH in a string gives any byte"},
  };
  for (const BadCase& c : bad) {
    const ParsedScript parsed = parse_script(c.script);
    ASSERT_TRUE(parsed.error) << c.script;
    EXPECT_EQ(parsed.error->line, c.line) << c.script;
    EXPECT_EQ(parsed.error->message, c.message) << c.script;
  }
}

TEST(CallScript, ErrorNamesTheSourceAndLine) {
  // The source name is put in front as given, followed by the line and the message with colons
  // between them. "<stdin>" therefore needs no special form.
  EXPECT_EQ(format_script_error("script.calls", {2, "unknown call 'polylin'"}),
            "script.calls:2: unknown call 'polylin'");
  const ParsedScript parsed = parse_script("polyline\npolylin\n");
  ASSERT_TRUE(parsed.error);
  EXPECT_EQ(format_script_error("<stdin>", *parsed.error),
            "<stdin>:2: unknown call 'polylin'; did you mean polyline?");
}

// One line handed over on its own reads as the same line of a script, and
// its fault has the script's message; text that is no call, or more than
// one line, is refused.
TEST(CallScript, OneLineOnItsOwnReadsAsTheScriptsLine) {
  ScriptCall call;
  // An empty result means success here and a value is the fault's message, the reverse of
  // parse_script_number, where empty means refused.
  EXPECT_EQ(read_script_line("polyline pts=300,300,900,900  # a comment", call), std::nullopt);
  EXPECT_EQ(call.line, 1);
  EXPECT_EQ(call.opcode, 6);
  EXPECT_EQ(call.pts_in, (std::vector<std::int16_t>{300, 300, 900, 900}));
  EXPECT_EQ(read_script_line("open_workstation page=a4 file=OUT.PS", call), std::nullopt);
  // The words that page= and file= turn into are not spelled out; the same line read by
  // parse_script gives the expected list.
  EXPECT_EQ(call.int_in, parse_script("open_workstation page=a4 file=OUT.PS").calls.at(0).int_in);

  // The empty line and the lone comment would be fine in a script but are faults here, since the
  // caller wants one call. In the last case each line is good by itself, and it is the line feed
  // between them that is refused.
  const struct {
    const char* text;
    const char* message;
  } faults[] = {
      {"6 int=1,2,3,4,5,6,7,8,9,10,11,70000",
       "field int=, item 12 (word [11]): 70000 is out of range (-32768 to 65535)"},
      {"8 int=\"a\\q\"", "field int=, column 9: unknown escape '\\q' in a string"},
      {"", "the line holds no call"},
      {"   # only a comment", "the line holds no call"},
      {"polyline pts=1,2\npolyline pts=3,4", "one line is one call: the text holds a line feed"},
  };
  for (const auto& fault : faults) {
    // The message is wrapped so that both sides are optional strings: the text is compared by
    // content, and a line wrongly accepted shows up as a mismatch.
    EXPECT_EQ(read_script_line(fault.text, call), std::optional<std::string>(fault.message)) << fault.text;
  }
}

// A script longer than several of the reader's blocks, with lines that
// cross their ends at every offset, a line longer than a block, CR LF line
// ends and a last line without its line feed.
std::string long_script() {
  std::string text = "# a script of many blocks\n";
  // Each polyline has its own number i as x and -i as y, so a lost, doubled or swapped line shows
  // up in the comparison of pts_in.
  for (int i = 0; i < 6000; ++i) {
    text += "polyline pts=" + std::to_string(i) + "," + std::to_string(-i);
    // Adds 0 to 16 further points in turn, which varies the line lengths and so where the ends of
    // the blocks fall. Whole pairs are added because pts= refuses an odd number of values.
    for (int k = 0; k < i % 17; ++k) text += ",1,2";
    text += i % 5 == 0 ? "\r\n" : "\n";
    // This long line gives no call, but it must still count as one line for every call after it.
    if (i == 3000) text += "# " + std::string(200000, 'c') + "\n";
    // This call follows polyline 4000. Polylines 0 to 4000 take indexes 0 to 4000, so it is call
    // 4001. It holds 30000 words of 65 and the three characters of "end", 30003 words in all.
    if (i == 4000) {
      text += "graphic_text pts=1,2 int=";
      for (int k = 0; k < 30000; ++k) text += "65,";
      text += "\"end\"\n";
    }
  }
  // Leaves the last call without a line feed; a test that adds more lines must supply one first.
  return text + "close_workstation";
}

// This returns void because the ASSERT macros leave a function with a plain return. The size check
// comes first so that parsed[i] stays in range, and the trace adds the index of the call to a
// failure in the loop.
void expect_same_calls(const std::vector<ScriptCall>& read, const std::vector<ScriptCall>& parsed) {
  ASSERT_EQ(read.size(), parsed.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read[i].line, parsed[i].line);
    EXPECT_EQ(read[i].opcode, parsed[i].opcode);
    EXPECT_EQ(read[i].int_in, parsed[i].int_in);
    EXPECT_EQ(read[i].pts_in, parsed[i].pts_in);
  }
}

// The loop ends when next() returns false, which happens at the end of the script but also on a
// fault, a failed read or a failed copy. The caller has to ask the reader which it was. One
// ScriptCall is filled again and again, and push_back keeps a copy of each.
std::vector<ScriptCall> read_all(ScriptReader& reader) {
  std::vector<ScriptCall> calls;
  for (ScriptCall call; reader.next(call);) calls.push_back(call);
  return calls;
}

TEST(ScriptReader, ReadsAStreamInBlocksAsTheWholeTextReads) {
  const std::string text = long_script();
  std::istringstream in(text);
  std::ostringstream copy;
  ScriptReader reader(in, &copy);
  const std::vector<ScriptCall> calls = read_all(reader);
  EXPECT_FALSE(reader.error());
  EXPECT_FALSE(reader.read_failed());
  EXPECT_FALSE(reader.copy_failed());
  EXPECT_EQ(reader.calls(), static_cast<int>(calls.size()));
  const ParsedScript parsed = parse_script(text);
  ASSERT_FALSE(parsed.error);
  expect_same_calls(calls, parsed.calls);
  // Index 4001 is the long graphic_text line from long_script(): 30000 numbers and the three
  // characters of "end".
  EXPECT_EQ(calls[4001].int_in.size(), 30003u);
  EXPECT_EQ(copy.str(), text) << "the copy holds every byte read";
}

TEST(ScriptReader, StopsAtTheFirstFaultWithItsLine) {
  // The first line feed ends the unfinished close_workstation line of long_script(). Without it
  // "polylin" would be joined to that name and the fault would be a different one.
  const std::string text = long_script() + "\npolylin\nclose_workstation\n";
  std::istringstream in(text);
  ScriptReader reader(in);
  const std::vector<ScriptCall> calls = read_all(reader);
  ASSERT_TRUE(reader.error());
  EXPECT_EQ(reader.error()->message, "unknown call 'polylin'; did you mean polyline?");
  EXPECT_EQ(reader.error()->line, parse_script(text).error->line);
  // These are 6000 polylines, one graphic_text and the close_workstation at the end of
  // long_script(). The close_workstation after the fault is not among them.
  EXPECT_EQ(calls.size(), 6002u) << "every call before the fault";
  ScriptCall call;
  // A valid close_workstation still follows in the text, so false here shows that the reader does
  // not resume after the faulty line.
  EXPECT_FALSE(reader.next(call)) << "nothing is read after a fault";
}

// A stream that gives part of a script and then fails.
class FailingBuffer final : public std::streambuf {
 public:
  // The get area points into the member text_, not into the parameter, which has been moved from
  // by the time the body runs. text_ must not be changed afterwards, or these pointers would no
  // longer fit it.
  explicit FailingBuffer(std::string text) : text_(std::move(text)) {
    setg(text_.data(), text_.data(), text_.data() + text_.size());
  }

 protected:
  // Called once the get area is used up. The read functions of std::istream catch an exception
  // from their buffer and set badbit, and with the default exception mask they do not throw it on.
  int_type underflow() override { throw std::runtime_error("the disk went away"); }

 private:
  std::string text_;
};

TEST(ScriptReader, AFailedReadOrCopyEndsTheReading) {
  // The text is one comment line that never ends, so there is no call to hand out before the
  // stream fails.
  FailingBuffer failing(std::string(100000, '#'));
  std::istream in(&failing);
  ScriptReader reader(in);
  ScriptCall call;
  EXPECT_FALSE(reader.next(call));
  EXPECT_TRUE(reader.read_failed());
  // A failed read is kept apart from a fault in the script: read_failed() is set and error() stays
  // empty.
  EXPECT_FALSE(reader.error());

  std::istringstream script("0\n0\n");
  // A stream without a buffer has badbit set from the start, so every write to it fails.
  std::ostream nowhere(nullptr);
  ScriptReader copying(script, &nowhere);
  EXPECT_FALSE(copying.next(call)) << "no call is read whose copy could not be made";
  EXPECT_TRUE(copying.copy_failed());
}

TEST(CheckedCalls, TheSecondReadingMakesOnlyTheCallsTheFirstCounted) {
  // made is the number of calls handed out before next() returns false, and differed says whether
  // the second reading departed from the first.
  struct Case {
    const char* second;
    std::size_t made;
    bool differed;
  };
  // The first reading is taken to have counted three calls. With four in the script, three are
  // still made and the fourth only sets differed. With two, both are made before the shortage is
  // known. With a fault on the second line, one is made.
  const Case cases[] = {
      {"0\n6 pts=1,2\n2\n", 3, false},
      {"0\n6 pts=1,2\n2\n2\n", 3, true},   // grew
      {"0\n6 pts=1,2\n", 2, true},          // shrank
      {"0\npolylin\n2\n", 1, true},         // a fault
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    std::istringstream in(c.second);
    ScriptReader reader(in);
    CheckedCalls calls(reader, 3);
    std::size_t made = 0;
    for (ScriptCall call; calls.next(call);) ++made;
    EXPECT_EQ(made, c.made);
    // Asked only after the loop has ended, because a missing or surplus call cannot be known while
    // calls are still being handed out.
    EXPECT_EQ(calls.differed(), c.differed);
  }
}

}  // namespace
}  // namespace psdrv::script
