// psdrv --list-fonts: the font table as an open workstation builds it with
// the driver directory, so that a user knows which faces exist.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "psdrv_fixture.h"

namespace psdrv::host {
namespace {

namespace fs = std::filesystem;

using ListFonts = PsdrvBinary;

// Whole lines are compared, so the column padding counts as well. Index 0 is the heading and the
// fonts start at index 1; a test below replaces expected[1] and relies on that order.
const std::vector<std::string> kBuiltinLines = {
    "face  style              PostScript name                outline file",
    "   1  regular            Courier                        resident",
    "   1  bold               Courier-Bold                   resident",
    "   1  italic             Courier-Oblique                resident",
    "   1  bold italic        Courier-BoldOblique            resident",
    "   2  regular            Helvetica                      resident",
    "   2  bold               Helvetica-Bold                 resident",
    "   2  italic             Helvetica-Oblique              resident",
    "   2  bold italic        Helvetica-BoldOblique          resident",
    "  14  regular            Times-Roman                    resident",
    "  14  bold               Times-Bold                     resident",
    "  14  italic             Times-Italic                   resident",
    "  14  bold italic        Times-BoldItalic               resident",
    " 128  regular            Symbol (own encoding)          resident",
};

TEST_F(ListFonts, TheShippedDriverHasTheBuiltInFonts) {
  const RunResult r = run({"--list-fonts"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(split_lines(r.out), kBuiltinLines);
  // An empty directory passes too: the loop only fails on an entry with a name other than .io.
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename(), ".io") << "nothing is written";
  }
}

TEST_F(ListFonts, TheConfigurationsFontsFollowWithTheirOutlineFiles) {
  // The test adds a font file and a POSTSCPT.CNF, so it works on a copy and leaves the shipped
  // driver directory as it is.
  const fs::path drv = copy_driver_dir();
  fs::create_directory(drv / "PSFONTS");
  write_file(drv / "PSFONTS" / "GOTHIC.PFB", "not read by the listing");
  // The third field sets the style: BI lists as bold italic although the name says only Bold, and
  // an empty field lists as regular. PI in the fourth field gives "(own encoding)". The comma
  // after \xe9 also ends the hex escape, as it is no hex digit.
  write_file(drv / "POSTSCPT.CNF",
             "psfonts(c:\\PSFONTS)\n"
             "font(YaxGothic,20,,,DOWN:GOTHIC)\n"
             "font(YaxGothic-Bold,20,BI,,DOWN:NOFILE)\n"
             "font(Courier-Light,1,,,)\n"
             "font(Caf\xe9,21,,PI,)\n");
  const RunResult r = run({"--list-fonts", "--driver-dir", drv.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::vector<std::string> expected = kBuiltinLines;
  // The same face and style replaces a record in place.
  expected[1] = "   1  regular            Courier-Light                  resident";
  // The line shows the path as the configuration has it, then the host's path. The directory is
  // made canonical because the listing prints it with symbolic links resolved.
  expected.push_back("  20  regular            YaxGothic                      downloaded from "
                     "c:\\PSFONTS\\GOTHIC.PFB (" +
                     fs::canonical(drv).string() + "/PSFONTS/GOTHIC.PFB)");
  // An outline file that is not there when the font is defined: resident.
  expected.push_back("  20  bold italic        YaxGothic-Bold                 resident");
  // The byte 0xe9 is listed as the four characters \xe9, and the padding counts all four, so the
  // last column stays in line.
  expected.push_back("  21  regular            Caf\\xe9 (own encoding)         resident");
  EXPECT_EQ(split_lines(r.out), expected) << r.out;
}

TEST_F(ListFonts, ADriverDirectoryThatIsNoneIsAUsageError) {
  const RunResult r = run({"--list-fonts", "--driver-dir", "nowhere"});
  // Status 2 comes with an empty standard output: the directory is refused before even the heading
  // is printed.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("'nowhere' is not a directory"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace psdrv::host
