// The keywords of the configuration file, their precedence and the line
// reader, read from real files.
#include <cstdio>
#include <string>
#include <vector>

#include "config/config_fixture.h"
#include "config/configuration.h"

namespace psdrv::test {
namespace {

// The member defaults are what a file without keywords gives, so a case names only the fields its
// text changes. Designated initializers must follow the order of declaration here, so moving a
// field can break cases in the table.
struct Expected {
  // Both MAC and MACINTOSH turn this off. A word cut short, such as MA, leaves it at 1.
  std::int16_t send_end_of_job = 1;
  std::int16_t image_compact = 0;
  // COLOR counts in either letter case. The spelling "colour" does not count, nor does a word with
  // other bytes before it.
  std::int16_t colour_output = 0;
  // In device units, 300 for every 72 points. The expected values fit (points * 300 + 36) / 72
  // with the fraction dropped: 18 gives 75, 700 gives 2917 and -1 gives -264 / 72, which is -3.
  // Fractions are rounded to whole points first, so 0.5 becomes 1 and then 4. A comma stops the
  // number reader without being skipped, so the margins after it are 0.
  std::vector<std::int16_t> margins = {0, 0, 0, 0};
  // Only ever switched on within one reading: a later pfi(0) does not undo pfi(1).
  std::int16_t pfi_enabled = 0;
  // The text is kept to 64 characters, then a backslash is added unless it already ends in one.
  // "d:\" and 61 letters make exactly 64 and gain a backslash. "d:\", 60 letters and a backslash
  // also make 64, and the letters behind them are lost.
  std::string font_dir = "c:\\PSFONTS\\";
  // The built-in fonts alone make 13. A font line that adds a new face, as font(X,3,,,) does,
  // makes it 14, which shows that the line was taken as a font line.
  std::int16_t font_count = 13;
};

struct ConfigCase {
  // Becomes part of the test's name, so it must be unique and hold only letters and digits.
  const char* label;
  std::string file;
  Expected expected;
};

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

// In the length cases, "coltype(COLOR)" has 14 bytes. After 67 filler bytes the cut at 80 removes
// just the closing parenthesis, and the keyword still counts. After 68 it also removes the R,
// leaving "COLO", which does not. Control bytes are dropped before counting, so 20 leading tabs
// take no room. A line left empty by that dropping ends the file just as a truly empty one does.
std::vector<ConfigCase> config_cases() {
  return {
      {"EmptyFile", "", {}},
      {"ProseOnly", "this line names no keyword\n", {}},
      {"FontDir", "psfonts(d:\\fonts)\n", {.font_dir = "d:\\fonts\\"}},
      {"FontDirWithBackslash", "psfonts(d:\\fonts\\)\n", {.font_dir = "d:\\fonts\\"}},
      {"FontDirEmptyIsRoot", "psfonts()\n", {.font_dir = "\\"}},
      {"FontDirToEndOfLine", "psfonts(d:\\fonts\n", {.font_dir = "d:\\fonts\\"}},
      {"FontDirHostPath", "psfonts(/usr/share/fonts/type1)\n",
       {.font_dir = "/usr/share/fonts/type1\\"}},
      {"FontDirLastOneWins", "psfonts(a:\\x)\npsfonts(b:\\y\\)\n", {.font_dir = "b:\\y\\"}},
      {"FontDir64Chars", "psfonts(d:\\" + repeat('a', 61) + ")\n",
       {.font_dir = "d:\\" + repeat('a', 61) + "\\"}},
      {"FontDirCutTo64", "psfonts(d:\\" + repeat('a', 70) + ")\n",
       {.font_dir = "d:\\" + repeat('a', 61) + "\\"}},
      {"FontDirCutAtBackslash", "psfonts(d:\\" + repeat('a', 60) + "\\bbbbbb)\n",
       {.font_dir = "d:\\" + repeat('a', 60) + "\\"}},
      {"EofMac", "eoftype(mac)\n", {.send_end_of_job = 0}},
      {"EofMacintosh", "eoftype(MACINTOSH)\n", {.send_end_of_job = 0}},
      {"EofPc", "eoftype(PC)\n", {.send_end_of_job = 1}},
      {"EofWordCutByLineEnd", "eoftype(MA", {.send_end_of_job = 1}},
      {"EofLastOneWins", "eoftype(MAC)\neoftype(PC)\n", {.send_end_of_job = 1}},
      {"ImgCompact", "imgtype(compact)\n", {.image_compact = 1}},
      {"ImgShortWord", "imgtype(COMPAC)\n", {.image_compact = 0}},
      {"ColColor", "coltype(COLOR)\n", {.colour_output = 1}},
      {"ColLowerCase", "coltype(color)\n", {.colour_output = 1}},
      {"ColColourIsNot", "coltype(colour)\n", {.colour_output = 0}},
      {"Margins", "margins(18 18 36 36)\n", {.margins = {75, 75, 150, 150}}},
      {"MarginsCommas", "margins(18,18,36,36)\n", {.margins = {75, 0, 0, 0}}},
      {"MarginsNegative", "margins(-1 0 0 0)\n", {.margins = {-3, 0, 0, 0}}},
      {"MarginsFractions", "margins(0.5 1 1.5 72)\n", {.margins = {4, 4, 8, 300}}},
      {"MarginsTooFew", "margins(18 36)\n", {.margins = {75, 150, 0, 0}}},
      // In 32 bits: 700 points are 2917 device units, not a negative number,
      // and leave no page of letter width: the line is a bad one.
      {"MarginsThatWouldWrap", "margins(700 0 0 0)\n", {}},
      {"MarginsLeavingNoWidth", "margins(306 306 0 0)\n", {}},
      {"MarginsLeavingALittle", "margins(0 611 0 0)\n", {.margins = {0, 2546, 0, 0}}},
      {"MarginsLeavingNoHeight", "margins(0 0 792 0)\n", {}},
      {"MarginsBeyond16Bits", "margins(-8000 0 0 0)\n", {}},
      {"BadMarginsKeepTheLastGood", "margins(18 0 0 0)\nmargins(700 0 0 0)\n",
       {.margins = {75, 0, 0, 0}}},
      {"PfiZero", "pfi(0)\n", {.pfi_enabled = 0}},
      {"PfiOne", "pfi(1)\n", {.pfi_enabled = 1}},
      {"PfiStaysOn", "pfi(1)\npfi(0)\n", {.pfi_enabled = 1}},
      // Precedence: psfonts(, eoftype(, imgtype(, font( by that list, not by
      // their place in the line; pfi(1 then coltype( or margins(.
      {"FontDirBeatsEof", "eoftype(MAC) psfonts(d:\\x)\n", {.font_dir = "d:\\x\\"}},
      {"EofBeatsImg", "imgtype(COMPACT) eoftype(MAC)\n", {.send_end_of_job = 0}},
      {"ImgBeatsFont", "font(X,3,,,) imgtype(COMPACT)\n", {.image_compact = 1}},
      {"FontBeatsPfi", "font(X,3,,,) pfi(1\n", {.pfi_enabled = 0, .font_count = 14}},
      {"FontBeatsColour", "coltype(COLOR) font(X,3,,,)\n", {.colour_output = 0, .font_count = 14}},
      {"PfiWithColour", "pfi(1 coltype(COLOR)\n", {.colour_output = 1, .pfi_enabled = 1}},
      {"PfiWithMargins", "margins(18 0 0 0) pfi(1)\n", {.margins = {75, 0, 0, 0}, .pfi_enabled = 1}},
      {"ColourBeatsMargins", "margins(18 0 0 0) coltype(COLOR)\n", {.colour_output = 1}},
      {"NoCommentSyntax", "; font(Courier,1,,,)\n", {.font_count = 13}},
      // The line reader.
      {"EmptyLineEndsFile", "eoftype(MAC)\n\ncoltype(COLOR)\n", {.send_end_of_job = 0}},
      {"ControlOnlyLineEndsFile", "eoftype(MAC)\r\n\x1a\t\r\ncoltype(COLOR)\n",
       {.send_end_of_job = 0}},
      {"CrLfLines", "eoftype(MAC)\r\ncoltype(COLOR)\r\n", {.send_end_of_job = 0, .colour_output = 1}},
      {"ControlBytesDropped", "col\ttype(\x01" "COLOR)\n", {.colour_output = 1}},
      {"HighBytesKept", "coltype(\xc3\x89" "COLOR)\n", {.colour_output = 0}},
      {"LastLineWithoutLineFeed", "eoftype(MAC)\ncoltype(COLOR)", {.send_end_of_job = 0, .colour_output = 1}},
      {"Line80Bytes", repeat('x', 67) + "coltype(COLOR)\n", {.colour_output = 1}},
      {"LineCutAt80", repeat('x', 68) + "coltype(COLOR)\n", {.colour_output = 0}},
      {"LineCutCountsAfterControlBytes", repeat('\t', 20) + repeat('x', 67) + "coltype(COLOR)\n",
       {.colour_output = 1}},
      {"TailOfLongLineIsDropped", repeat('x', 80) + "coltype(COLOR)\n", {.colour_output = 0}},
      {"LineAfterLongLineIsRead", repeat('x', 100) + "\ncoltype(COLOR)\n", {.colour_output = 1}},
      {"LineAcrossBufferRefill", repeat('x', 1019) + "\ncoltype(COLOR)\nmargins(18 18 36 36)\n",
       {.colour_output = 1, .margins = {75, 75, 150, 150}}},
  };
}

// Test names carry the label; the case itself prints as its label too.
void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.label; }

// Each case gets a fresh fixture, and so its own temporary directory and configuration file.
class ConfigLines : public ConfigTest, public ::testing::WithParamInterface<ConfigCase> {};

// Compares every field of Expected in each case, so a keyword that disturbs a setting other than
// its own fails here too.
TEST_P(ConfigLines, ParseToFields) {
  write_config(GetParam().file);
  read_configuration();
  const Expected& e = GetParam().expected;
  EXPECT_EQ(state.send_end_of_job, e.send_end_of_job);
  EXPECT_EQ(state.image_compact, e.image_compact);
  EXPECT_EQ(state.colour_output, e.colour_output);
  // Copied into a vector so that one comparison covers the four margins and a failure prints them
  // all.
  EXPECT_EQ(std::vector<std::int16_t>(state.page_margins, state.page_margins + 4), e.margins);
  EXPECT_EQ(state.pfi_enabled, e.pfi_enabled);
  EXPECT_EQ(std::string(state.font_dir), e.font_dir);
  EXPECT_EQ(state.font_count, e.font_count);
}

INSTANTIATE_TEST_SUITE_P(Keywords, ConfigLines, ::testing::ValuesIn(config_cases()),
                         [](const auto& param_info) { return std::string(param_info.param.label); });

// Every field goes back to its default at each reading, whatever the last
// document set.
TEST_F(ConfigTest, MissingFileGivesDefaultsOverOldValues) {
  // Each value differs from its default, so a field that the reading fails to reset shows up. No
  // configuration file has been written, so nothing but the defaults can supply the new values.
  state.send_end_of_job = 0;
  state.image_compact = 1;
  state.colour_output = 1;
  state.page_margins[2] = 9;
  state.pfi_enabled = 1;
  std::snprintf(state.font_dir, kFontDirSize, "x:\\old\\");
  read_configuration();
  EXPECT_EQ(state.send_end_of_job, 1);
  EXPECT_EQ(state.image_compact, 0);
  EXPECT_EQ(state.colour_output, 0);
  EXPECT_EQ(state.page_margins[2], 0);
  EXPECT_EQ(state.pfi_enabled, 0);
  EXPECT_STREQ(state.font_dir, "c:\\PSFONTS\\");
}

// The line reader starts afresh: a line left in the buffer by the last
// reading is not read again.
TEST_F(ConfigTest, SecondReadingStartsAtTheTop) {
  // The second file names no colour, so a 1 left over from the first would show. The margin tells
  // the readings apart: 18 points would give 75, while 36 give 150.
  write_config("coltype(COLOR)\nmargins(18 0 0 0)\n");
  read_configuration();
  write_config("margins(36 0 0 0)\n");
  read_configuration();
  EXPECT_EQ(state.colour_output, 0);
  EXPECT_EQ(state.page_margins[0], 150);
}

TEST_F(ConfigTest, DriverInSubdirectoryOfOtherDrive) {
  // Drive D is a directory inside the tree of drive C, so the fixture's clean-up removes it too.
  dos_files.map_drive('D', host("DDRIVE").c_str());
  write_file("DDRIVE/YAX/PS/POSTSCPT.CNF", "coltype(COLOR)\n");
  set_driver_directory(3, "\\YAX\\PS");
  read_configuration();
  EXPECT_EQ(state.colour_output, 1);
  // The default font directory takes the letter of the driver's drive, here number 3, and not its
  // directory.
  EXPECT_STREQ(state.font_dir, "d:\\PSFONTS\\");
}

TEST_F(ConfigTest, DriverInRootDirectory) {
  write_file("POSTSCPT.CNF", "coltype(COLOR)\n");
  // An empty directory string stands for the root, so the file is looked for directly below C:\.
  set_driver_directory(2, "");
  read_configuration();
  EXPECT_EQ(state.colour_output, 1);
  EXPECT_STREQ(state.font_dir, "c:\\PSFONTS\\");
}

// Without a driver directory there is no configuration file and no drive
// for the default: the font directory is PSFONTS of the current directory.
TEST_F(ConfigTest, NoDriverDirectory) {
  // Undoes the directory set by the fixture's constructor.
  state.driver_dir = nullptr;
  read_configuration();
  EXPECT_EQ(state.send_end_of_job, 1);
  EXPECT_STREQ(state.font_dir, "PSFONTS\\");
}

// A driver directory too long for the path buffer opens no file; it is
// never cut into another file's name.
TEST_F(ConfigTest, DriverDirectoryTooLongForPath) {
  // The file really exists under its full name and asks for colour, so a 0 means that it was not
  // opened, not that it was empty. The drive is still known, so the default font directory keeps
  // its "c:".
  std::string deep = repeat('D', 70);
  deep.insert(deep.begin(), '\\');
  write_file(repeat('D', 70) + "/POSTSCPT.CNF", "coltype(COLOR)\n");
  set_driver_directory(2, deep.c_str());
  read_configuration();
  EXPECT_EQ(state.colour_output, 0);
  EXPECT_STREQ(state.font_dir, "c:\\PSFONTS\\");
}

}  // namespace
}  // namespace psdrv::test
