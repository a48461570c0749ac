// The named fields of the open call: each fills the words of int_in that
// the same call written with int= alone holds; they fill only words behind
// those int= lists; the page names are page sizes of the driver; and every
// value that the driver would not take as given is a fault of the field.
#include "open_fields.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "call_script.h"
#include "core/page_sizes.h"

namespace psdrv::script {
namespace {

// Checks the open call's named fields by way of parse_script. Accepted fields are tested by
// parsing two spellings of one call and comparing the words, the count and the handle; a custom
// page is also checked word by word. Refused fields are tested by the exact text of the error. The
// accepting tests go through only_call, which expects one call and no fault, while the fault table
// uses parse_script directly because there an error is the wanted result.
ScriptCall only_call(const std::string& line) {
  const ParsedScript parsed = parse_script(line);
  // The message is only evaluated when the expectation fails, which is when there is an error to
  // read it from.
  EXPECT_FALSE(parsed.error) << line << ": " << parsed.error->message;
  EXPECT_EQ(parsed.calls.size(), 1u) << line;
  // EXPECT does not leave the function, so an empty list can get here; a default call is returned
  // then instead of indexing past the end.
  return parsed.calls.empty() ? ScriptCall{} : parsed.calls[0];
}

// int= words 0 to 10 where no field gives them.
const std::string kStart = "1,1,1,3,1,2,1,0,1,1,0";

// ",0,0,...": count more words of 0.
std::string zeros(int count) {
  // The custom page row needs 89 of them: kStart fills [0] to [10], 0xFFFF is [11], the zeros fill
  // [12] to [100], and the width and height land in [101] and [102]. The text starts with a comma
  // so that it can follow a word directly.
  std::string text;
  for (int i = 0; i < count; ++i) text += ",0";
  return text;
}

// Word [11] holds the page in its high byte and the port type in its low byte: page=a4 is 21
// (0x15) and port=interpreter is 3, which gives 0x1503 in either order of the fields. With file=
// and no page the page byte is 0; with a page but neither port= nor file= the port byte is 0xFF.
// The number of a COM or LPT port follows in word [12], counted from 0, so port=LPT2 gives type 2
// and then 1.
TEST(OpenFields, FillTheWordsThatIntGivesForTheSameCall) {
  const struct {
    // This line may carry int= as well: after int=7,2,7 the field marker_type=circle sets [3] to
    // 7, and [4] to [10] take the values of kStart.
    std::string named;
    std::string same;  // the call with int= alone
  } cases[] = {
      {"open_workstation file=OUT.PS", "open_workstation int=" + kStart + ",0x0000,\"OUT.PS\",0"},
      {"open_workstation file=\"A B\\x41.PS\"", "1 int=" + kStart + ",0x0000,\"A BA.PS\",0"},
      {"open_workstation file=E:\\OUT.PS", "1 int=" + kStart + ",0x0000,\"E:\\\\OUT.PS\",0"},
      // A file name is the host's: its bytes as written.
      {"open_workstation file=Café.PS", "1 int=" + kStart + ",0x0000,\"Caf\\xc3\\xa9.PS\",0"},
      {"open_workstation file=\"Café.PS\"", "1 int=" + kStart + ",0x0000,\"Caf\\xc3\\xa9.PS\",0"},
      {"open_workstation page=a4 port=interpreter", "1 int=" + kStart + ",0x1503"},
      {"open_workstation port=interpreter page=a4", "1 int=" + kStart + ",0x1503"},
      {"open_workstation page=tabloid port=LPT2", "1 int=" + kStart + ",0x2902,1"},
      {"open_workstation port=com3", "1 int=" + kStart + ",0x0001,2"},
      {"open_workstation port=header", "1 int=" + kStart + ",0x00FF"},
      {"open_workstation port=file", "1 int=" + kStart + ",0x0000"},
      {"open_workstation page=legal", "1 int=" + kStart + ",0x1FFF"},
      {"open_workstation page=55 file=X", "1 int=" + kStart + ",0x3700,\"X\",0"},
      {"open_workstation page=0x15 file=X", "1 int=" + kStart + ",0x1500,\"X\",0"},
      {"open_workstation page=850x1100", "1 int=" + kStart + ",0xFFFF" + zeros(89) + ",850,1100"},
      {"open_workstation line_type=long_dash marker_type=8 face=times fill_interior=hatch "
       "fill_style=24 fill_colour=0",
       "1 int=1,2,1,8,1,14,1,3,24,0,0,0x00FF"},
      {"open_workstation face=14 fill_interior=4 line_type=7", "1 int=1,7,1,3,1,14,1,4,1,1,0,0x00FF"},
      // int= gives the words from [0], the named fields those behind them.
      {"open_workstation int=7,2,7 marker_type=circle", "1 int=7,2,7,7,1,2,1,0,1,1,0,0x00FF"},
      {"open_workstation int=1,1,1,1,1,1,1,1,1,2,0 file=OUT.PS",
       "1 int=1,1,1,1,1,1,1,1,1,2,0,0x0000,\"OUT.PS\",0"},
      {"open_workstation ctl6=1 int=1,1,1,1,1,1,1,1,1,2,0,0x1500 file=X",
       "1 ctl6=1 int=1,1,1,1,1,1,1,1,1,2,0,0x1500,\"X\",0"},
      {"open_workstation nint=120 page=b5 port=file", "1 nint=120 int=" + kStart + ",0x0600"},
  };
  for (const auto& c : cases) {
    // The checks below carry no text of their own; the trace tells which row failed.
    SCOPED_TRACE(c.named);
    const ScriptCall named = only_call(c.named);
    const ScriptCall same = only_call(c.same);
    EXPECT_EQ(named.opcode, 1);
    EXPECT_EQ(named.int_in, same.int_in);
    // The count is compared apart from the words because nint= can state more than are listed, as
    // the row with nint=120 does.
    EXPECT_EQ(named.int_in_count(), same.int_in_count());
    EXPECT_EQ(named.handle, same.handle);
  }
}

TEST(OpenFields, ACustomPageGivesItsSizeInWords101And102) {
  const ScriptCall call = only_call("open_workstation page=850x1100 file=A.PS");
  // The height in [102] is the last word, which makes 103 in all; ASSERT keeps the lines below
  // from indexing a shorter list.
  ASSERT_EQ(call.int_in.size(), 103u);
  // The words are signed, so without the cast 0xFF00 would compare as -256. The high byte 255
  // marks a custom page, and the low byte 0 is the port type that file= implies.
  EXPECT_EQ(static_cast<std::uint16_t>(call.int_in[kOpenPageWord]), 0xFF00);
  EXPECT_EQ(call.int_in[12], 'A');
  // A.PS takes [12] to [15], one character a word, and the 0 behind it ends the name.
  EXPECT_EQ(call.int_in[16], 0);
  EXPECT_EQ(call.int_in[kOpenCustomWidthWord], 850);
  EXPECT_EQ(call.int_in[kOpenCustomHeightWord], 1100);
  // The largest size accepted: at 3 device units to a hundredth of an inch it makes 32766, while
  // 10923 would make 32769, more than a signed 16-bit word holds.
  EXPECT_EQ(only_call("open_workstation page=1x10922").int_in[kOpenCustomHeightWord], 10922);
}

struct FaultCase {
  const char* line;
  // Compared in full, so a new paper or port in a list of choices, or a change of wording, must be
  // made here too. Columns count from 1 at the start of the line: in file=A"b c" behind
  // open_workstation, the A is column 23 and the quote 24.
  const char* message;
};

// The rows on int= depend on its last word: 12 numbers, the six characters of OUT.PS and a 0 make
// 19 words, [0] to [18], so page= collides at [11]. A list that ends at [11] still leaves room for
// file=, but only if the port type there is 0.
TEST(OpenFields, AValueTheDriverWouldNotTakeIsAFaultOfItsField) {
  const FaultCase cases[] = {
      {"polyline page=a4", "field page=: only the open call, open_workstation, takes this field"},
      {"2 file=X", "field file=: only the open call, open_workstation, takes this field"},
      {"open_workstation page=a7",
       "field page=: unknown page size 'a7'; the sizes are the papers letter, "
       "legal, tabloid, ledger, executive, folio, half_letter, statement, a3, a4, a5, a6, b4, b5, "
       "env10, envdl, envc5 or envmonarch (in any case), an index 0 to 59, or WIDTHxHEIGHT in "
       "hundredths of an inch"},
      {"open_workstation page=leter",
       "field page=: unknown page size 'leter'; did you mean letter? The sizes are the papers letter, legal, "
       "tabloid, ledger, executive, folio, half_letter, statement, a3, a4, a5, a6, b4, b5, env10, "
       "envdl, envc5 or envmonarch (in any case), an index 0 to 59, or WIDTHxHEIGHT in "
       "hundredths of an inch"},
      {"open_workstation page=60", "field page=: 60 is out of range (0 to 59)"},
      {"open_workstation page=255", "field page=: 255 is out of range (0 to 59)"},
      {"open_workstation page=0x1100", "field page=: 0x1100 is out of range (0 to 59)"},
      {"open_workstation page=10923x100",
       "field page=: the width in '10923x100' must be a number of hundredths of an inch (1 to 10922)"},
      {"open_workstation page=850x0",
       "field page=: the height in '850x0' must be a number of hundredths of an inch (1 to 10922)"},
      {"open_workstation page=850x",
       "field page=: the height in '850x' must be a number of hundredths of an inch (1 to 10922)"},
      {"open_workstation port=COM5",
       "field port=: COM5 is not a port of psdrv; the ports are file, COM1 to COM4, LPT1 to LPT3, "
       "interpreter or header"},
      {"open_workstation port=LPT4",
       "field port=: LPT4 is not a port of psdrv; the ports are file, COM1 to COM4, LPT1 to LPT3, "
       "interpreter or header"},
      {"open_workstation port=COM0",
       "field port=: unknown port 'COM0'; the ports are file, COM1 to COM4, LPT1 to LPT3, "
       "interpreter or header"},
      {"open_workstation port=2",
       "field port=: unknown port '2'; the ports are file, COM1 to COM4, LPT1 to LPT3, "
       "interpreter or header"},
      {"open_workstation file=", "field file=: the output file needs a name"},
      {"open_workstation file=\"\"", "field file=: the output file needs a name"},
      {"open_workstation file=\"a\\x00b\"", "field file=: a 0 byte in the name would end it there"},
      {"open_workstation file=A\"b c\"", "field file=, column 24: a name with a quote is written as a \"string\""},
      {"open_workstation file=\"A\"x", "field file=, column 26: expected the end of the field after the string"},
      {"open_workstation file=\"A\\q\"", "field file=, column 25: unknown escape '\\q' in a string"},
      {"open_workstation port=LPT1 file=X",
       "field file=: a file name needs port=file or no port=, not port=LPT1"},
      {"open_workstation int=1,1,1,1,1,1,1,1,1,2,0,0x0002 file=X",
       "field file=: a file name needs the port type 0 (a file) in word [11] of int=, not 2"},
      {"open_workstation line_type=9", "field line_type=: 9 is out of range (1 to 7)"},
      {"open_workstation line_type=0", "field line_type=: 0 is out of range (1 to 7)"},
      {"open_workstation line_type=Solid",
       "field line_type=: unknown line type 'Solid' (solid, long_dash, dotted, dash_dot, dashed, "
       "dash_dot_dot, user, or 1 to 7)"},
      {"open_workstation marker_type=star",
       "field marker_type=: unknown marker type 'star' (dot, plus, asterisk, square, cross, "
       "diamond, circle, triangle, or 1 to 8)"},
      {"open_workstation face=3",
       "field face=: the open call takes the face courier (1), helvetica (2) or times (14), not 3"},
      {"open_workstation face=symbol",
       "field face=: unknown face 'symbol' (courier (1), helvetica (2) or times (14))"},
      {"open_workstation fill_interior=5", "field fill_interior=: 5 is out of range (0 to 4)"},
      {"open_workstation fill_style=25", "field fill_style=: 25 is out of range (1 to 24)"},
      {"open_workstation fill_colour=red", "field fill_colour=: unknown fill colour index 'red' (0 to 15)"},
      {"open_workstation fill_colour=16", "field fill_colour=: 16 is out of range (0 to 15)"},
      {"open_workstation page=a4 page=b5", "field page=, column 26: given twice"},
      // What int= lists, no named field may give again.
      {"open_workstation int=1,1,1,1,1,1,1,1,1,2,0,0x0000,\"OUT.PS\",0 page=a4",
       "field page=: word [11] is given by int= too, which lists words [0] to [18]; give each "
       "word either in int= or by name"},
      {"open_workstation int=1,1,1,1,1,1,1,1,1,2,0,0x0000 port=file",
       "field port=: word [11] is given by int= too, which lists words [0] to [11]; give each "
       "word either in int= or by name"},
      {"open_workstation int=1,1,1,1 marker_type=dot",
       "field marker_type=: word [3] is given by int= too, which lists words [0] to [3]; give "
       "each word either in int= or by name"},
      {"open_workstation int=1,1,1,1,1,1,1,1,1,2,0,0,65 file=X",
       "field file=: word [12] is given by int= too, which lists words [0] to [12]; give each "
       "word either in int= or by name"},
      {"open_workstation nint=18 file=OUT.PS", "field nint=: 18 is less than the 19 words given"},
  };
  for (const FaultCase& c : cases) {
    const ParsedScript parsed = parse_script(c.line);
    // ASSERT because the next line reads the error; a line that is wrongly accepted therefore ends
    // the test, and the rows behind it are not tried.
    ASSERT_TRUE(parsed.error) << c.line;
    EXPECT_EQ(parsed.error->message, c.message) << c.line;
  }
}

}  // namespace
}  // namespace psdrv::script
