// The font information files (*.pfi) of the font directory.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "config/config_fixture.h"
#include "config/configuration.h"
#include "config/font_table.h"

namespace psdrv::test {
namespace {

struct DefinedFont {
  std::int16_t face;
  std::uint8_t flags;
  std::string ps_name;
  const char* file = nullptr;  // the outline base name when downloadable
};

struct PfiCase {
  const char* label;
  std::vector<std::pair<std::string, std::string>> files;  // name in c:\FONTS, contents
  std::vector<DefinedFont> defined;                          // records 13 on, in order
};

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

const std::pair<std::string, std::string> kOutline{"MYFONT.PFB", "\x80\x03"};

std::vector<PfiCase> pfi_cases() {
  return {
      {"AllKeys",
       {{"MYFONT.PFI", "name(MyFont) file(myfont) face(200) attributes(1) encode(1)"}, kOutline},
       {{200, 0xC1, "MyFont", "myfont"}}},
      {"KeysOnLinesAnyOrder",
       {{"MYFONT.PFI", "encode(0)\r\nface(7)\r\nfile(myfont)\r\nname(MyFont)\r\n"}, kOutline},
       {{7, 0x40, "MyFont", "myfont"}}},
      {"NoFileKeyIsResident", {{"MYFONT.PFI", "name(MyFont) face(200)"}, kOutline},
       {{200, 0x00, "MyFont"}}},
      {"OutlineMissingIsResident", {{"MYFONT.PFI", "name(MyFont) file(nofile) face(200)"}},
       {{200, 0x00, "MyFont"}}},
      {"FaceZero", {{"MYFONT.PFI", "name(MyFont) face(0)"}}, {}},
      {"FaceNegative", {{"MYFONT.PFI", "name(MyFont) face(-4)"}}, {}},
      {"NoFace", {{"MYFONT.PFI", "name(MyFont) file(myfont)"}, kOutline}, {}},
      {"NoName", {{"MYFONT.PFI", "file(myfont) face(200)"}, kOutline}, {}},
      {"EmptyFile", {{"MYFONT.PFI", ""}}, {}},
      {"KeysBeyond1024Bytes", {{"MYFONT.PFI", repeat(' ', 1024) + "name(MyFont) face(200)"}}, {}},
      {"FaceNotTrimmed", {{"MYFONT.PFI", "name(MyFont) face( 9 )"}}, {{9, 0x00, "MyFont"}}},
      // A name that is not one PostScript name token skips the file.
      {"BlankInName", {{"MYFONT.PFI", "name(Times Bold Wide) face(9)"}}, {}},
      {"DelimiterInName", {{"MYFONT.PFI", "name(Times{Bold}) face(9)"}}, {}},
      {"SlashInName", {{"MYFONT.PFI", "name(Times/Bold) file(myfont) face(9)"}, kOutline}, {}},
      {"LineEndInName", {{"MYFONT.PFI", "name(Times\r\nBold) face(9)"}}, {}},
      {"FractionRounds", {{"MYFONT.PFI", "name(F) face(8.5)"}}, {{9, 0x00, "F"}}},
      {"AttributesAbove7", {{"MYFONT.PFI", "name(F) face(30) attributes(9)"}}, {{30, 0x09, "F"}}},
      {"FirstOccurrenceCounts", {{"MYFONT.PFI", "face(3) name(A) face(4) name(B)"}}, {{3, 0x00, "A"}}},
      // A value whose ")" is not among the bytes read ends with them.
      {"NameWithoutParenthesis", {{"MYFONT.PFI", "face(3)\nname(Unclosed"}}, {{3, 0x00, "Unclosed"}}},
      {"NameCutAt1024Bytes",
       {{"MYFONT.PFI", repeat(' ', 1000) + "face(3) name(" + "LongName12345678)"}},
       {{3, 0x00, "LongName123"}}},
      {"FileWithoutParenthesis", {{"MYFONT.PFI", "face(3) name(F) file(myfont"}, kOutline},
       {{3, 0x40, "F", "myfont"}}},
      {"OtherExtensionsIgnored", {{"MYFONT.TXT", "name(F) face(3)"}, {"MYFONT.PF", "name(G) face(4)"}}, {}},
      {"LowerCaseExtension", {{"myfont.pfi", "name(F) face(3)"}}, {{3, 0x00, "F"}}},
      // Every file is read, in directory order, although each one looks for
      // an outline file in the middle of the directory search.
      {"TwoFilesBothRead",
       {{"A.PFI", "name(FontA) file(fonta) face(40)"},
        {"B.PFI", "name(FontB) file(fontb) face(41)"},
        {"FONTA.PFB", "\x80\x03"},
        {"FONTB.PFA", "%!\n"}},
       {{40, 0x40, "FontA", "fonta"}, {41, 0x40, "FontB", "fontb"}}},
      {"ManyFilesAllRead",
       {{"F1.PFI", "name(F1) file(f1) face(51)"},
        {"F2.PFI", "name(F2) file(none) face(52)"},
        {"F3.PFI", "name(F3) file(f3) face(53)"},
        {"F4.PFI", "name(F4) face(54)"},
        {"F5.PFI", "name(F5) file(f5) face(55)"},
        {"F6.PFI", "name(F6) file(f6) face(56)"},
        {"F7.PFI", "name(F7) file(f7) face(57)"},
        {"F8.PFI", "name(F8) file(f8) face(58)"},
        {"F9.PFI", "name(F9) file(f9) face(59)"},
        {"F1.PFA", "%!\n"},
        {"F3.PFA", "%!\n"},
        {"F5.PFB", "x"},
        {"F6.PFA", "%!\n"},
        {"F7.PFA", "%!\n"},
        {"F8.PFB", "x"},
        {"F9.PFA", "%!\n"}},
       {{51, 0x40, "F1", "f1"},
        {52, 0x00, "F2"},
        {53, 0x40, "F3", "f3"},
        {54, 0x00, "F4"},
        {55, 0x40, "F5", "f5"},
        {56, 0x40, "F6", "f6"},
        {57, 0x40, "F7", "f7"},
        {58, 0x40, "F8", "f8"},
        {59, 0x40, "F9", "f9"}}},
      // 5 header words, the name, the slash, the file name and the closing
      // word 0 must fit the 128 words of int_in; a longer pair defines
      // nothing and the next file is still read.
      {"RequestFillsIntIn",
       {{"A.PFI", "name(" + repeat('N', 100) + ") file(" + repeat('f', 21) + ") face(60)"}},
       {{60, 0x00, repeat('N', 100)}}},
      {"RequestTooLongForIntIn",
       {{"A.PFI", "name(" + repeat('N', 100) + ") file(" + repeat('f', 22) + ") face(60)"},
        {"B.PFI", "name(Next) face(61)"}},
       {{61, 0x00, "Next"}}},
  };
}

// Test names carry the label; the case itself prints as its label too.
void PrintTo(const PfiCase& c, std::ostream* os) { *os << c.label; }

class FontInfoFiles : public ConfigTest, public ::testing::WithParamInterface<PfiCase> {};

TEST_P(FontInfoFiles, DefineFonts) {
  for (const auto& [name, contents] : GetParam().files) write_file("FONTS/" + name, contents);
  std::snprintf(state.font_dir, kFontDirSize, "c:\\FONTS\\");
  read_font_info_files();

  const std::vector<DefinedFont>& defined = GetParam().defined;
  ASSERT_EQ(static_cast<std::size_t>(state.font_count), 13 + defined.size());
  for (std::size_t i = 0; i < defined.size(); ++i) {
    SCOPED_TRACE(i);
    const FontRecord& record = state.fonts[13 + i];
    EXPECT_EQ(record.face, defined[i].face);
    EXPECT_EQ(record.flags, defined[i].flags);
    EXPECT_EQ(ps_name(13 + i), defined[i].ps_name);
    if (defined[i].file != nullptr) {
      EXPECT_EQ(file_name(13 + i), defined[i].file);
    } else {
      EXPECT_EQ(record.file_name, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pfi, FontInfoFiles, ::testing::ValuesIn(pfi_cases()),
                         [](const auto& param_info) { return std::string(param_info.param.label); });

TEST_F(ConfigTest, PfiFileReplacesBuiltin) {
  write_file("FONTS/COUR.PFI", "name(Courier) file(cour) face(1) attributes(0)");
  write_file("FONTS/COUR.PFA", "%!\n");
  std::snprintf(state.font_dir, kFontDirSize, "c:\\FONTS\\");
  read_font_info_files();
  EXPECT_EQ(state.font_count, 13);
  EXPECT_EQ(state.fonts[0].flags, kFontDownloadable);
  EXPECT_EQ(file_name(0), "cour");
}

// The configuration reads the information files of the default font
// directory when it sets none, and only after pfi(1.
TEST_F(ConfigTest, PfiReadFromDefaultFontDir) {
  write_file("PSFONTS/A.PFI", "name(FontA) file(fonta) face(40)");
  write_file("PSFONTS/FONTA.PFB", "x");
  write_config("pfi(1)\n");
  read_configuration();
  ASSERT_EQ(state.font_count, 14);
  EXPECT_EQ(state.fonts[13].flags, kFontDownloadable);
}

TEST_F(ConfigTest, PfiNotReadWithoutKeyword) {
  write_file("PSFONTS/A.PFI", "name(FontA) face(40)");
  write_config("pfi(0)\n");
  read_configuration();
  EXPECT_EQ(state.font_count, 13);
}

// Information files are read after every font line, whatever the order of
// the lines: a font line of the same face and style is replaced by them.
TEST_F(ConfigTest, PfiReadAfterFontLines) {
  write_file("FONTS/A.PFI", "name(FromPfi) face(40)");
  write_config("pfi(1)\npsfonts(c:\\FONTS)\nfont(FromLine,40,,,)\n");
  read_configuration();
  ASSERT_EQ(state.font_count, 14);
  EXPECT_EQ(ps_name(13), "FromPfi");
}

// A font directory too long for the pattern buffer reads nothing.
TEST_F(ConfigTest, PfiFontDirTooLong) {
  const std::string dir = std::string(58, 'D');
  write_file(dir + "/A.PFI", "name(FontA) face(40)");
  std::snprintf(state.font_dir, kFontDirSize, "c:\\%s\\", dir.c_str());  // 62 + 5 > 65
  read_font_info_files();
  EXPECT_EQ(state.font_count, 13);
}

// A found name that does not fit after the font directory is skipped; the
// shorter names of the same directory are still read.
TEST_F(ConfigTest, PfiNameTooLongForPathSkipped) {
  const std::string dir = std::string(55, 'D');  // c:\ + 55 + \ = 59 characters
  write_file(dir + "/A.PFI", "name(FontA) face(40)");
  write_file(dir + "/LONGNAME.PFI", "name(FontL) face(41)");
  write_file(dir + "/Z.PFI", "name(FontZ) face(42)");
  std::snprintf(state.font_dir, kFontDirSize, "c:\\%s\\", dir.c_str());
  read_font_info_files();
  ASSERT_EQ(state.font_count, 15);
  EXPECT_EQ(ps_name(13), "FontA");
  EXPECT_EQ(ps_name(14), "FontZ");
}

}  // namespace
}  // namespace psdrv::test
