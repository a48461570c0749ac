// The options of a CUPS job as the filter reads them, and the page and
// orientation that psdrv takes from them.
#include "job_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace psdrv::cups {
namespace {

std::string joined(const std::vector<JobOption>& options) {
  std::string text;
  for (const JobOption& option : options) text += "[" + option.name + "=" + option.value + "]";
  return text;
}

TEST(JobOptions, SplitAsCupsWritesThem) {
  struct Case {
    const char* text;
    const char* options;
  };
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {"media=A4", "[media=A4]"},
      {" media=A4  landscape\tnumber-up=1 ", "[media=A4][landscape=true][number-up=1]"},
      {"nolandscape nocollate no", "[landscape=false][collate=false][no=true]"},
      {"job-name='My report' title=\"a \\\"b\\\" c\"", "[job-name=My report][title=a \"b\" c]"},
      {"x=a\\ b y=", "[x=a b][y=]"},
      {"media-col={media-size={x-dimension=21000 y-dimension=29700}} media=A4",
       "[media-col={media-size={x-dimension=21000 y-dimension=29700}}][media=A4]"},
      {"media=A4,Tray1 PageSize=Letter", "[media=A4,Tray1][PageSize=Letter]"},
      {"=x media=b5", "[media=b5]"},
      {"unterminated='a b", "[unterminated=a b]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(joined(parse_job_options(c.text)), c.options) << c.text;
  }
}

TEST(JobOptions, PageFromMediaOrPageSizeAndTheTurnToLandscape) {
  struct Case {
    const char* text;
    const char* page;
    bool landscape;
    std::size_t notes;
  };
  const Case cases[] = {
      {"", "", false, 0},
      {"media=A4", "a4", false, 0},
      {"MEDIA=Letter", "letter", false, 0},
      {"media=legal,Tray1", "legal", false, 0},
      {"media=Tray1,Tabloid", "tabloid", false, 0},
      {"media=B5 PageSize=A4", "b5", false, 0},
      {"PageSize=Half_Letter", "half_letter", false, 0},
      // A page= form that is no paper name, and sizes psdrv does not name:
      // the script's page stands, and the log says why.
      {"media=21", "", false, 1},
      {"media=850x1100", "", false, 1},
      {"media=iso_a4_210x297mm", "", false, 1},
      {"media=Custom.8x10in", "", false, 1},
      {"media=Tray1 PageSize=A4", "a4", false, 0},
      {"media=iso_a4_210x297mm PageSize=A4", "a4", false, 0},
      {"media=iso_a3_297x420mm PageSize=A3", "a3", false, 0},
      {"media=iso_a3_297x420mm PageSize=Postcard", "", false, 1},
      {"landscape", "", true, 0},
      {"landscape=true", "", true, 0},
      {"landscape=false", "", false, 0},
      {"nolandscape", "", false, 0},
      {"orientation-requested=4", "", true, 0},
      {"orientation-requested=3", "", false, 0},
      {"orientation-requested=5", "", false, 1},
      {"orientation-requested=3 landscape", "", true, 0},
      {"media=A4 landscape media=Letter", "letter", true, 0},
  };
  for (const Case& c : cases) {
    const JobChoices choices = job_choices(parse_job_options(c.text));
    EXPECT_EQ(choices.page, c.page) << c.text;
    EXPECT_EQ(choices.landscape, c.landscape) << c.text;
    EXPECT_EQ(choices.notes.size(), c.notes) << c.text;
  }
}

// CUPS's COPIES argument: a decimal number of copies that the driver can make.
TEST(JobOptions, CopiesFromTheCopiesArgument) {
  struct Case {
    const char* text;
    std::optional<int> copies;
  };
  const Case cases[] = {
      {"1", 1},          {"2", 2},           {"09", 9},           {"32767", 32767},
      {"32768", {}},     {"99999", {}},      {"100000", {}},      {"0", {}},
      {"", {}},          {"-1", {}},         {"+3", {}},          {"3 ", {}},
      {"0x10", {}},      {"3.0", {}},        {"three", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(read_copies(c.text), c.copies) << c.text;
}

// What the log says of a media value is escaped, whatever the job sent.
TEST(JobOptions, NotesShowTheValueEscaped) {
  const JobChoices choices = job_choices(parse_job_options("media='\x1b[2Jx'"));
  ASSERT_EQ(choices.notes.size(), 1u);
  EXPECT_EQ(choices.notes[0].find('\x1b'), std::string::npos);
  EXPECT_NE(choices.notes[0].find("media=\\x1b[2Jx"), std::string::npos) << choices.notes[0];
}

}  // namespace
}  // namespace psdrv::cups
