// The call-script writer: what it writes reads back as the same call, and
// reads like what the call does.
#include "call_script_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "call_script.h"

namespace psdrv::script {
namespace {

// These tests build calls in memory with make_call, turn each into a line with format_script_line,
// and check that line in two ways. The first test compares it with the exact text expected, which
// fixes the choice between names and numbers and between strings and lists. The second gives it to
// parse_script and compares the call that comes back, so the writer and the reader must agree. An
// empty count or handle means that the field was not given, and the line then leaves it out.
ScriptCall make_call(std::int16_t opcode, std::int16_t sub, std::vector<std::int16_t> int_in,
                     std::vector<std::int16_t> pts_in = {},
                     std::optional<std::uint16_t> int_count = std::nullopt,
                     std::optional<std::uint16_t> pts_count = std::nullopt,
                     std::optional<std::int16_t> handle = std::nullopt) {
  ScriptCall call;
  call.opcode = opcode;
  call.sub_function = sub;
  call.int_in = std::move(int_in);
  call.pts_in = std::move(pts_in);
  call.int_count = int_count;
  call.pts_count = pts_count;
  call.handle = handle;
  return call;
}

// Meant for ASCII text: where char is signed, a byte from 80h on would become a negative word.
// Calls with such codes list their words as numbers instead.
std::vector<std::int16_t> words_of(const std::string& text) {
  return std::vector<std::int16_t>(text.begin(), text.end());
}

struct LineCase {
  ScriptCall call;
  const char* line;
};

TEST(CallScriptWriter, WritesNamesStringsAndOnlyTheFieldsThatAreSet) {
  // Twelve number words, then the file name with one word for each character, then a closing 0.
  // The writer is expected to show the name as a string and to keep the 0 outside it.
  std::vector<std::int16_t> open_words = {1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 0, 0};
  const std::vector<std::int16_t> name = words_of("OUT.PS");
  open_words.insert(open_words.end(), name.begin(), name.end());
  open_words.push_back(0);
  // A name can carry the sub-function: 11 with 4 is circle, while 11 with 77 has no name of its
  // own and is written with sub=77. Opcodes without a name, such as 140, stay numbers. Short runs
  // of letters stay numbers as well: 65,66,67 is kept, but 65 to 68 becomes "ABCD". The words
  // 200,210,220,65 also stay numbers, although each is the code of a character.
  const LineCase cases[] = {
      {make_call(1, 0, open_words, {}, std::nullopt, std::nullopt, std::int16_t{1}),
       "open_workstation int=1,1,1,1,1,1,1,1,1,2,0,0,\"OUT.PS\",0 ctl6=1"},
      {make_call(6, 0, {}, {300, 300, 1275, -900}), "polyline pts=300,300,1275,-900"},
      {make_call(5, 20, {}), "form_advance"},
      {make_call(5, 9999, {7}), "escape sub=9999 int=7"},
      {make_call(11, 4, {}, {10, 20, 30, 40}), "circle pts=10,20,30,40"},
      {make_call(11, 77, {}), "generalized_drawing_primitive sub=77"},
      {make_call(17, 3, {2}), "set_line_colour_index sub=3 int=2"},
      {make_call(-1, 0, {}), "-1"},
      {make_call(140, 0, {}), "140"},
      {make_call(8, 0, words_of("A \"q\" \\ #,x")), "graphic_text int=\"A \\\"q\\\" \\\\ #,x\""},
      {make_call(14, 0, {3, 50, 50, 50}), "set_colour_representation int=3,50,50,50"},
      {make_call(8, 0, {1000, 65, 66, 67, 127, 1, 65, 66, 67, 68, -5}),
       "graphic_text int=1000,65,66,67,127,1,\"ABCD\",-5"},
      {make_call(2, 0, {}, {}, std::uint16_t{200}, std::uint16_t{4096}),
       "close_workstation nint=200 npts=4096"},
      // Codes from 80h on are the driver's characters, written as UTF-8;
      // FFh, a blank that does not show, as \xff.
      {make_call(8, 0, {'C', 'a', 'f', 0x82, ' ', 0x9C, '5', 0xFF}), "graphic_text int=\"Café £5\\xff\""},
      {make_call(8, 0, {200, 210, 220, 65}), "graphic_text int=200,210,220,65"},
      // In a name, a string of its bytes.
      {make_call(5, 23, {1, 1, 1, 0, 0, 'C', 'a', 'f', 0xC3, 0xA9, 0}),
       "bit_image int=1,1,1,0,0,\"Caf\\xc3\\xa9\",0"},
  };
  for (const LineCase& c : cases) EXPECT_EQ(format_script_line(c.call), c.line);
}

TEST(CallScriptWriter, EveryLineReadsBackAsTheSameCall) {
  std::vector<std::int16_t> every_word;
  // Steps through the whole signed range, 676 values from -32768 to 32707. The counter is an int
  // because a 16-bit one could never pass 32767 to end the loop.
  for (int w = -32768; w <= 32767; w += 97) every_word.push_back(static_cast<std::int16_t>(w));
  for (int w = 0; w < 256; ++w) every_word.push_back(static_cast<std::int16_t>(w));
  // The same words from 'A' to 0xAB go through several calls because the meaning of a string
  // depends on its call. If the writer took a call for text and the reader did not, 0x82 would be
  // written as é and come back as the two words C3 and A9.
  const ScriptCall calls[] = {
      make_call(5, 23, every_word, {1, 2}, std::uint16_t{65535}, std::uint16_t{3},
                std::int16_t{-7}),
      make_call(5, 0, words_of("\"\"\"")),
      make_call(11, 13, {}, {-32768, 32767}),
      make_call(119, 0, {}, {}, std::uint16_t{0}, std::uint16_t{0}),
      make_call(0, 26, words_of("Times-Roman"), {}, std::nullopt, std::nullopt, std::int16_t{0}),
      make_call(8, 0, {'A', 0x80, 'b', 0xFF, 'c', 0xC9, 0xCD, 'd', '"', '\\', 0xE1, 0x7F, 0xAB}),
      make_call(5, 25, {'A', 0x80, 'b', 0xFF, 'c', 0xC9, 0xCD, 'd', '"', '\\', 0xE1, 0x7F, 0xAB}),
      make_call(5, 30, {'A', 0x80, 'b', 0xFF, 'c', 0xC9, 0xCD, 'd', '"', '\\', 0xE1, 0x7F, 0xAB}),
      make_call(11, 10, {'A', 0x80, 'b', 0xFF, 'c', 0xC9, 0xCD, 'd', '"', '\\', 0xE1, 0x7F, 0xAB}),
      make_call(1, 0, {'A', 0x80, 'b', 0xFF, 'c', 0xC9, 0xCD, 'd', '"', '\\', 0xE1, 0x7F, 0xAB}),
  };
  for (const ScriptCall& call : calls) {
    const std::string line = format_script_line(call);
    const ParsedScript parsed = parse_script(line + "\n");
    ASSERT_FALSE(parsed.error) << line << ": " << parsed.error->message;
    ASSERT_EQ(parsed.calls.size(), 1u) << line;
    const ScriptCall& back = parsed.calls[0];
    EXPECT_EQ(back.opcode, call.opcode) << line;
    EXPECT_EQ(back.sub_function, call.sub_function) << line;
    EXPECT_EQ(back.int_in, call.int_in) << line;
    EXPECT_EQ(back.pts_in, call.pts_in) << line;
    // Compares the optional itself, not the resulting count. The call with opcode 119 has explicit
    // counts of 0, which must come back as 0 and not as absent.
    EXPECT_EQ(back.int_count, call.int_count) << line;
    EXPECT_EQ(back.pts_count, call.pts_count) << line;
    EXPECT_EQ(back.handle, call.handle) << line;
  }
}

}  // namespace
}  // namespace psdrv::script
