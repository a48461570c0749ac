// The font table: the built-in records, define_font and the look-up of
// outline files.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config/config_fixture.h"
#include "config/file_services.h"
#include "config/font_table.h"

namespace psdrv::test {
namespace {

class FontTable : public ConfigTest {
 protected:
  FontTable() { std::snprintf(state.font_dir, kFontDirSize, "c:\\FONTS\\"); }

  // A request straight into int_in, for the cases the entry would not pass.
  static void define_words(const std::vector<std::int16_t>& words, std::int16_t count) {
    std::copy(words.begin(), words.end(), state.int_in);
    state.control[kCtlIntInCount] = count;
    define_font();
  }
};

TEST_F(FontTable, BuiltinRecords) {
  struct Builtin {
    std::int16_t face;
    std::uint8_t flags;
    const char* name;
  };
  const Builtin expected[] = {
      {1, 0, "Courier"},          {1, 1, "Courier-Bold"},
      {1, 4, "Courier-Oblique"},  {1, 5, "Courier-BoldOblique"},
      {2, 0, "Helvetica"},        {2, 1, "Helvetica-Bold"},
      {2, 4, "Helvetica-Oblique"}, {2, 5, "Helvetica-BoldOblique"},
      {14, 0, "Times-Roman"},     {14, 1, "Times-Bold"},
      {14, 4, "Times-Italic"},    {14, 5, "Times-BoldItalic"},
      {128, 0x80, "Symbol"},
  };
  ASSERT_EQ(state.font_count, 13);
  std::size_t pool = 0;
  for (std::size_t i = 0; i < 13; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(state.fonts[i].face, expected[i].face);
    EXPECT_EQ(state.fonts[i].flags, expected[i].flags);
    EXPECT_EQ(state.fonts[i].ps_name, pool);  // stored in table order
    EXPECT_EQ(ps_name(i), expected[i].name);
    pool += std::strlen(expected[i].name) + 1;
  }
  EXPECT_EQ(static_cast<std::size_t>(state.font_names_used), pool);
}

// Open workstation puts the table back, whatever the last document added.
TEST_F(FontTable, InstallEmptiesPoolAndDropsAddedRecords) {
  const std::int16_t used = state.font_names_used;
  escape_define_font(128, 40, 0, 0, "Added");
  state.fonts[0].flags |= kFontDownloaded | kFontEncoded;
  install_builtin_fonts();
  EXPECT_EQ(state.font_count, 13);
  EXPECT_EQ(state.font_names_used, used);
  EXPECT_EQ(state.fonts[0].flags, 0);
  EXPECT_EQ(state.fonts[13].face, 0);
}

TEST_F(FontTable, ReplacesInPlace) {
  state.fonts[0].flags |= kFontDownloaded | kFontEncoded;
  const std::uint16_t old_offset = state.fonts[0].ps_name;
  escape_define_font(0, 1, 0, 0, "Courier");
  EXPECT_EQ(state.font_count, 13);
  EXPECT_NE(state.fonts[0].ps_name, old_offset);  // old string stays in the pool
  EXPECT_EQ(ps_name(0), "Courier");
  EXPECT_EQ(state.fonts[0].flags, 0);             // page bits cleared
  EXPECT_EQ(ps_name(1), "Courier-Bold");
}

struct StyleCase {
  const char* label;
  std::int16_t face;
  std::int16_t style;
  std::size_t index;     // the record defined; 13 for a new one
  std::uint8_t flags;
};

void PrintTo(const StyleCase& c, std::ostream* os) { *os << c.label; }

class DefineStyles : public FontTable, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(DefineStyles, MatchWholeStyleWord) {
  const StyleCase& c = GetParam();
  escape_define_font(128, c.face, c.style, 0, "New");
  EXPECT_EQ(state.font_count, c.index == 13 ? 14 : 13);
  EXPECT_EQ(ps_name(c.index), "New");
  EXPECT_EQ(state.fonts[c.index].face, c.face);
  EXPECT_EQ(state.fonts[c.index].flags, c.flags);
}

INSTANTIATE_TEST_SUITE_P(
    FontTable, DefineStyles,
    ::testing::Values(StyleCase{"TimesBoldItalic", 14, 5, 11, 0x05},
                      StyleCase{"HelveticaOblique", 2, 4, 6, 0x04},
                      StyleCase{"TimesLightIsNew", 14, 2, 13, 0x02},
                      StyleCase{"NewFace", 99, 0, 13, 0x00},
                      StyleCase{"StyleAbove7NeverMatches", 1, 9, 13, 0x09},
                      StyleCase{"Style8NeverMatches", 1, 8, 13, 0x08},
                      StyleCase{"HighStyleByteIsNew", 1, 0x100, 13, 0x00},
                      // The page bits and the downloadable bit are the
                      // driver's own: a request cannot set them.
                      StyleCase{"StateBitsNotTaken", 50, 0x79, 13, 0x09},
                      StyleCase{"StyleBit7IsOwnEncoding", 50, 0x80, 13, 0x80}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

TEST_F(FontTable, StyleAbove7AddsARecordEachTime) {
  escape_define_font(128, 1, 9, 0, "A");
  escape_define_font(128, 1, 9, 0, "B");
  EXPECT_EQ(state.font_count, 15);
  EXPECT_EQ(ps_name(13), "A");
  EXPECT_EQ(ps_name(14), "B");
}

TEST_F(FontTable, EncodeWordOneOnlySetsOwnEncoding) {
  escape_define_font(128, 60, 0, 1, "Sym");
  escape_define_font(128, 61, 0, 2, "Other");
  EXPECT_EQ(state.fonts[13].flags, kFontOwnEncoding);
  EXPECT_EQ(state.fonts[14].flags, 0);
}

TEST_F(FontTable, ShortRequestsIgnored) {
  define_words({0, 70, 0, 0, 0, 'X'}, 5);
  EXPECT_EQ(state.font_count, 13);
  define_words({0, 70, 0, 0, 0, 'X'}, 6);  // the name ends with the request
  ASSERT_EQ(state.font_count, 14);
  EXPECT_EQ(ps_name(13), "X");
}

TEST_F(FontTable, NameEndsAtZeroWordOrSlash) {
  define_words({128, 70, 0, 0, 0, 'A', 'B', 0, 'C'}, 9);
  define_words({128, 71, 0, 0, 0, 'D', 47, 'E', 'F'}, 9);
  // A word 0 ends the name; a slash after it still names the file.
  define_words({128, 72, 0, 0, 0, 'G', 0, 47, 'H'}, 9);
  ASSERT_EQ(state.font_count, 16);
  EXPECT_EQ(ps_name(13), "AB");
  EXPECT_EQ(ps_name(14), "D");
  EXPECT_EQ(ps_name(15), "G");
  EXPECT_STREQ(state.font_path, "c:\\FONTS\\H.PFA");
}

TEST_F(FontTable, NamesUseTheLowByte) {
  define_words({128, 70, 0, 0, 0, 0x4141, 0x0142}, 7);
  EXPECT_EQ(ps_name(13), "AB");
}

// The prolog writes the name after a slash: a name that is not one
// PostScript name token would stop the printer, so it defines nothing,
// neither a new record nor a replaced one.
TEST_F(FontTable, NameThatIsNoNameTokenDefinesNothing) {
  const std::string before = ps_name(0);
  for (const char* name : {"Helvetica Narrow", "A(B", "A)B", "A<B", "A>B", "A[B", "A]B", "A{B",
                           "A}B", "A%B", "A\tB", "A\x7f" "B", "A\x01"}) {
    escape_define_font(128, 70, 0, 0, name);
    escape_define_font(128, 1, 0, 0, name);
    EXPECT_EQ(state.font_count, 13) << name;
    EXPECT_EQ(ps_name(0), before) << name;
  }
  // A word whose low byte is 0 does not end the name, and is no character.
  define_words({128, 70, 0, 0, 0, 'A', 0x0100, 'B'}, 8);
  EXPECT_EQ(state.font_count, 13);
  escape_define_font(128, 71, 0, 0, "Caf\xe9-Bold_2");
  EXPECT_EQ(state.font_count, 14);
  EXPECT_EQ(ps_name(13), "Caf\xe9-Bold_2");
}

TEST_F(FontTable, DownloadableWhenFileFound) {
  write_file("FONTS/MYFONT.PFA", "%!\n");
  escape_define_font(0, 80, 0, 0, "MyFont", "MYFONT");
  ASSERT_EQ(state.font_count, 14);
  EXPECT_EQ(state.fonts[13].flags, kFontDownloadable);
  EXPECT_EQ(file_name(13), "MYFONT");
  EXPECT_STREQ(found_name(), "MYFONT.PFA");
}

// The resident bit wins over a file that exists: the file is still looked
// for, but the record is not downloadable.
TEST_F(FontTable, ResidentBitOverridesFoundFile) {
  write_file("FONTS/MYFONT.PFB", "\x80\x03");
  escape_define_font(128, 80, 0, 0, "MyFont", "MYFONT");
  ASSERT_EQ(state.font_count, 14);
  EXPECT_EQ(state.fonts[13].flags, 0);
  EXPECT_EQ(state.fonts[13].file_name, 0);
  EXPECT_EQ(state.font_file_kind, kFontFilePfb);
}

TEST_F(FontTable, NamedFileMissingIsResident) {
  escape_define_font(0, 80, 0, 0, "MyFont", "NOFILE");
  ASSERT_EQ(state.font_count, 14);
  EXPECT_EQ(state.fonts[13].flags, 0);
  EXPECT_EQ(state.fonts[13].file_name, 0);
  EXPECT_EQ(state.font_file_kind, kFontFilePfa);
}

// A request that did not name a file leaves a downloadable record it
// replaces without its file.
TEST_F(FontTable, ReplacingDropsTheFile) {
  write_file("FONTS/MYFONT.PFA", "%!\n");
  escape_define_font(0, 80, 0, 0, "MyFont", "MYFONT");
  escape_define_font(0, 80, 0, 0, "MyFont");
  ASSERT_EQ(state.font_count, 14);
  EXPECT_EQ(state.fonts[13].flags, 0);
  EXPECT_EQ(state.fonts[13].file_name, 0);
}

TEST_F(FontTable, TableHolds256Records) {
  for (std::int16_t face = 1000; state.font_count < 256; ++face) escape_define_font(128, face, 0, 0, "F");
  const std::int16_t used = state.font_names_used;
  escape_define_font(128, 999, 0, 0, "Extra");
  EXPECT_EQ(state.font_count, 256);
  EXPECT_EQ(state.font_names_used, used);
  // A full table still replaces.
  escape_define_font(128, 1, 0, 0, "NewCourier");
  EXPECT_EQ(state.font_count, 256);
  EXPECT_EQ(ps_name(0), "NewCourier");
}

TEST_F(FontTable, PoolLimitChangesNothing) {
  // Fill the pool to leave exactly 10 bytes.
  state.font_names_used = static_cast<std::int16_t>(kFontNamePoolSize - 10);
  const FontRecord before = state.fonts[0];
  escape_define_font(0, 1, 0, 1, "Courier", "AB");  // 8 + 3 bytes
  EXPECT_EQ(state.font_names_used, static_cast<std::int16_t>(kFontNamePoolSize - 10));
  EXPECT_EQ(state.fonts[0].ps_name, before.ps_name);
  EXPECT_EQ(state.fonts[0].flags, before.flags);
  EXPECT_STREQ(state.font_path, "");  // not even looked for

  escape_define_font(0, 90, 0, 0, "Cour", "ABCD");  // 5 + 5 bytes: fits exactly
  EXPECT_EQ(state.font_count, 14);
  EXPECT_EQ(static_cast<std::size_t>(state.font_names_used), kFontNamePoolSize);
  EXPECT_EQ(ps_name(13), "Cour");
  escape_define_font(128, 91, 0, 0, "");  // even an empty name needs its NUL
  EXPECT_EQ(state.font_count, 14);
}

struct LookupCase {
  const char* label;
  std::vector<const char*> files;  // in c:\FONTS
  std::int16_t found;
  std::int16_t kind;
  const char* path;                // font_path afterwards
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.label; }

class FindFontFile : public FontTable, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(FindFontFile, PfbBeforePfa) {
  for (const char* f : GetParam().files) write_file(std::string("FONTS/") + f, "x");
  EXPECT_EQ(find_font_file("COUR"), GetParam().found);
  EXPECT_EQ(state.font_file_kind, GetParam().kind);
  EXPECT_STREQ(state.font_path, GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    FontTable, FindFontFile,
    ::testing::Values(LookupCase{"Both", {"COUR.PFA", "COUR.PFB"}, 1, 1, "c:\\FONTS\\COUR.PFB"},
                      LookupCase{"PfbOnly", {"COUR.PFB"}, 1, 1, "c:\\FONTS\\COUR.PFB"},
                      LookupCase{"PfaOnly", {"COUR.PFA"}, 1, 2, "c:\\FONTS\\COUR.PFA"},
                      LookupCase{"LowerCaseOnDisk", {"cour.pfa"}, 1, 2, "c:\\FONTS\\COUR.PFA"},
                      LookupCase{"Neither", {"COURB.PFB"}, 0, 2, "c:\\FONTS\\COUR.PFA"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// A font directory and name that need more than the 66 bytes of font_path
// find nothing: the path is never cut into another file's name.
TEST_F(FontTable, PathTooLongFindsNothing) {
  const std::string dir = "c:\\" + std::string(55, 'D') + "\\";  // 59 characters
  std::snprintf(state.font_dir, kFontDirSize, "%s", dir.c_str());
  write_file(std::string(55, 'D') + "/AB.PFB", "x");
  write_file(std::string(55, 'D') + "/ABC.PFA", "x");
  EXPECT_EQ(find_font_file("AB"), 1);  // 59 + 2 + 4 = 65 characters: fits
  EXPECT_EQ(find_font_file("ABC"), 0);
  EXPECT_STREQ(state.font_path, "");
  escape_define_font(0, 80, 0, 0, "Abc", "ABC");
  EXPECT_EQ(state.fonts[13].flags, 0);
}

}  // namespace
}  // namespace psdrv::test
