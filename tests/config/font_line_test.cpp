// Font lines of the configuration file: each one becomes an escape-26
// request for define_font, or is ignored as a whole.
#include <string>
#include <vector>

#include "config/config_fixture.h"
#include "config/configuration.h"

namespace psdrv::test {
namespace {

struct FontLineCase {
  const char* label;
  const char* line;
  bool defined;
  std::size_t index = 13;        // the record that the line defines
  std::int16_t face = 0;
  std::uint8_t flags = 0;
  const char* ps_name = "";
  const char* file = nullptr;    // the outline base name when downloadable
  std::int16_t file_kind = 0;    // what the look-up found last, when a file was named
};

std::vector<FontLineCase> font_line_cases() {
  return {
      {"BoldItalicPi", "font(MyFont,200,BI,PI,)", true, 13, 200, 0x85, "MyFont"},
      {"LowerCaseStyleIgnored", "font(MyFont,200,bi,,)", true, 13, 200, 0x00, "MyFont"},
      {"RepeatedStyleLetters", "font(MyFont,200,BBxI-B,,)", true, 13, 200, 0x05, "MyFont"},
      {"OtherStyleLettersIgnored", "font(MyFont,200,LX,,)", true, 13, 200, 0x00, "MyFont"},
      {"PiAnyCase", "font(MyFont,200,,pI,)", true, 13, 200, 0x80, "MyFont"},
      {"PiFollowedByMore", "font(MyFont,200,,PIX,)", true, 13, 200, 0x00, "MyFont"},
      {"PiAfterBlank", "font(MyFont,200,, PI,)", true, 13, 200, 0x00, "MyFont"},
      // The name must be one PostScript name token, or the line is a bad one.
      {"BlankInName", "font(Helvetica Narrow,30,,,)", false},
      {"BlanksAroundName", "font( MyFont ,7,I,,)", false},
      {"SlashInName", "font(My/Font,7,,,)", false},
      {"SlashInDownloadedName", "font(My/Font,7,,,DOWN:myfont)", false},
      {"DelimitersInName", "font(A(B),7,,,)", false},
      {"BracketInName", "font(A[B,7,,,)", false},
      {"PercentInName", "font(A%B,7,,,)", false},
      {"DeleteInName", "font(A\x7f" "B,7,,,)", false},
      {"HighBytesInName", "font(Caf\xe9,7,,,)", true, 13, 7, 0x00, "Caf\xe9"},
      {"PunctuationInName", "font(My-Font_2.x+*,7,,,)", true, 13, 7, 0x00, "My-Font_2.x+*"},
      {"EmptyName", "font(,7,,,)", true, 13, 7, 0x00, ""},
      {"EmptyFaceIsZero", "font(MyFont,,,,)", true, 13, 0, 0x00, "MyFont"},
      {"NothingAfterFourthComma", "font(MyFont,200,,,", true, 13, 200, 0x00, "MyFont"},
      {"BlankInFace", "font(Times-Roman, 14,,,)", false},
      {"LetterInFace", "font(MyFont,1x,,,)", false},
      {"MinusInFace", "font(MyFont,-1,,,)", false},
      {"ThreeFields", "font(MyFont,200,,)", false},
      {"TwoFields", "font(MyFont,200,)", false},
      {"OneField", "font(MyFont)", false},
      {"Download", "font(MyFont,9,,,DOWN:myfont)", true, 13, 9, 0x40, "MyFont", "myfont", 2},
      {"DownloadAnyCase", "font(MyFont,9,B,,down:myfont)", true, 13, 9, 0x41, "MyFont", "myfont", 2},
      {"DownloadPrefersPfb", "font(Both,9,,,DOWN:both)", true, 13, 9, 0x40, "Both", "both", 1},
      {"DownloadWithPi", "font(Sym,9,,PI,DOWN:myfont)", true, 13, 9, 0xC0, "Sym", "myfont", 2},
      {"DownloadWithoutParenthesis", "font(MyFont,9,,,DOWN:myfont", false},
      {"DownloadFileMissing", "font(MyFont,9,,,DOWN:nofile)", true, 13, 9, 0x00, "MyFont", nullptr, 2},
      {"OtherWordThanDown", "font(MyFont,9,,,FILE:myfont)", true, 13, 9, 0x00, "MyFont"},
      {"DownWithoutColon", "font(MyFont,9,,,DOWN myfont)", true, 13, 9, 0x00, "MyFont"},
      {"ReplacesBuiltinCourier", "font(Courier,1,,,)", true, 0, 1, 0x00, "Courier"},
      {"ReplacesBuiltinTimesBold", "font(NewTimes,14,B,,DOWN:myfont)", true, 9, 14, 0x41, "NewTimes",
       "myfont", 2},
      {"TextBeforeKeyword", "; font(Courier,1,,,)", true, 0, 1, 0x00, "Courier"},
  };
}

// Test names carry the label; the case itself prints as its label too.
void PrintTo(const FontLineCase& c, std::ostream* os) { *os << c.label; }

class FontLines : public ConfigTest, public ::testing::WithParamInterface<FontLineCase> {};

TEST_P(FontLines, DefineOrIgnore) {
  const FontLineCase& c = GetParam();
  write_file("FONTS/MYFONT.PFA", "%!PS-AdobeFont-1.0: MyFont\n");
  write_file("FONTS/BOTH.PFA", "%!PS-AdobeFont-1.0: Both\n");
  write_file("FONTS/BOTH.PFB", "\x80\x03");
  write_config(std::string("psfonts(c:\\FONTS)\n") + c.line + "\n");
  const std::string old_name = ps_name(c.index);
  read_configuration();

  if (!c.defined) {
    EXPECT_EQ(state.font_count, 13);
    EXPECT_EQ(ps_name(c.index), old_name);
    return;
  }
  EXPECT_EQ(state.font_count, c.index == 13 ? 14 : 13);
  EXPECT_EQ(state.fonts[c.index].face, c.face);
  EXPECT_EQ(state.fonts[c.index].flags, c.flags);
  EXPECT_EQ(ps_name(c.index), c.ps_name);
  if (c.file != nullptr) {
    EXPECT_EQ(file_name(c.index), c.file);
  } else {
    EXPECT_EQ(state.fonts[c.index].file_name, 0);
  }
  EXPECT_EQ(state.font_file_kind, c.file_kind);
}

INSTANTIATE_TEST_SUITE_P(Config, FontLines, ::testing::ValuesIn(font_line_cases()),
                         [](const auto& param_info) { return std::string(param_info.param.label); });

// The outline file is looked for when the line is read, in the font
// directory of that moment: before any psfonts( line that is the current
// directory, not the default font directory.
TEST_F(ConfigTest, FontLineBeforeFontDirFindsNoFile) {
  write_file("PSFONTS/MYFONT.PFA", "%!\n");
  write_file("FONTS/MYFONT.PFA", "%!\n");
  write_config("font(A,9,,,DOWN:myfont)\npsfonts(c:\\FONTS)\nfont(B,10,,,DOWN:myfont)\n");
  read_configuration();
  ASSERT_EQ(state.font_count, 15);
  EXPECT_EQ(state.fonts[13].flags & kFontDownloadable, 0);
  EXPECT_EQ(state.fonts[14].flags & kFontDownloadable, kFontDownloadable);
  EXPECT_STREQ(state.font_path, "c:\\FONTS\\myfont.PFA");
}

// A font directory may be a host path as well as a DOS path.
TEST_F(ConfigTest, FontDirAsHostPath) {
  write_file("type1/MYFONT.PFB", "\x80\x03");
  write_config("psfonts(" + host("type1") + ")\nfont(MyFont,9,,,DOWN:myfont)\n");
  read_configuration();
  ASSERT_EQ(state.font_count, 14);
  EXPECT_EQ(state.fonts[13].flags, kFontDownloadable);
  EXPECT_EQ(state.font_file_kind, kFontFilePfb);
}

// A later line that defines the same face and style replaces the record the
// earlier one added.
TEST_F(ConfigTest, SecondFontLineReplacesFirst) {
  write_config("font(First,30,B,,)\nfont(Second,30,B,PI,)\n");
  read_configuration();
  ASSERT_EQ(state.font_count, 14);
  EXPECT_EQ(ps_name(13), "Second");
  EXPECT_EQ(state.fonts[13].flags, 0x81);
}

}  // namespace
}  // namespace psdrv::test
