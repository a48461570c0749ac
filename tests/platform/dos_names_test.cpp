/*
 * Checks the DOS file name rules in two tables: which names a wildcard pattern matches, and which
 * names fit the 8.3 form.
 */
#include "platform/dos_names.h"

#include <gtest/gtest.h>

namespace psdrv {
namespace {

TEST(DosNames, WildcardsMatchAsDosDoes) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // Case is ignored, a ? may stand for no character at the end of a part, and *.* also takes names
  // without an extension. Parts are cut to their DOS length: COURIERX1 loses its ninth character
  // and so matches COURIERX.
  const Case cases[] = {
      {"*.PFI", "COUR.PFI", true},    {"*.pfi", "cour.PFI", true},    {"*.PFI", "COUR.PFB", false},
      {"*.PFI", "COUR", false},       {"*", "COUR", true},            {"*", "COUR.PFI", false},
      {"*.*", "COUR", true},          {"*.*", "COUR.PFI", true},      {"A?", "A", true},
      {"A?", "AB", true},             {"A?", "ABC", false},           {"?OUR.PF?", "COUR.PFA", true},
      {"COUR.PFB", "cour.pfb", true}, {"COUR.PFB", "COURB.PFB", false}, {"C*R.PFB", "COUR.PFB", true},
      {"C*", "CX", true},             {"C*.P*", "COURIER.PFB", true}, {"COURIERX1.PFB", "COURIERX.PFB", true},
      {"T*.PF?", "TIMES.PF", true},   {".PFB", "X.PFB", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos_wildcard_match(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
  }
}

TEST(DosNames, OnlyEightDotThreeNamesCanBeReported) {
  struct Case {
    const char* name;
    bool valid;
  };
  // A trailing dot and bytes above 0x7F are accepted; an empty stem, a second dot, a space and a
  // plus are not.
  const Case cases[] = {
      {"COUR.PFB", true},     {"A", true},          {"ABCDEFGH.IJK", true}, {"cour.pfb", true},
      {"ABCDEFGHI", false},   {"A.BCDE", false},    {"A.B.C", false},       {".PFB", false},
      {"", false},            {"MY FONT.PFB", false}, {"A+B.PFB", false},   {"X.", true},
      {"\x84NDERN.PFB", true},
  };
  for (const Case& c : cases) EXPECT_EQ(dos_name_is_8_3(c.name), c.valid) << c.name;
}

}  // namespace
}  // namespace psdrv
