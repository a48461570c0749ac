// The shipped POSTSCPT.CNF as a user meets it: a direct colour prints in
// colour, as the colour indices do.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "psdrv_fixture.h"
#include "support/render.h"

namespace psdrv::host {
namespace {

namespace fs = std::filesystem;

using ShippedConfiguration = PsdrvBinary;

TEST_F(ShippedConfiguration, ADirectColourPrintsInColour) {
  // The four values after the 25 are in thousandths: 1000,0,0 should come out as the operands 1 0
  // 0 of setrgbcolor, and 300 as the .3 of a setgray. Finding the first and not the second shows
  // that colour was chosen over grey.
  const std::string script =
      "open_workstation file=OUT.PS fill_interior=solid\n"
      "set_direct_colour int=25,1000,0,0,300\n"
      "bar pts=300,300,900,900\n"
      "update_workstation\nform_advance\nclose_workstation\n";
  const RunResult r = run({}, script);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string document = read_file(dir_ / "OUT.PS");
  EXPECT_NE(document.find("1 0 0 setrgbcolor"), std::string::npos);
  EXPECT_EQ(document.find(".3 setgray"), std::string::npos);
  // Without Ghostscript the test ends here, passed on the text of the document alone.
  if (!test::ghostscript_available()) return;
  test::RenderOptions options;
  options.kind = test::RasterKind::kRgb;
  const test::RenderResult printed = test::render_postscript_file((dir_ / "OUT.PS").string(), options);
  ASSERT_TRUE(printed.ok) << printed.log;
  ASSERT_EQ(printed.pages.size(), 1u);
  // A mean over an area is compared with wide bounds, so the red need not be exact.
  const test::Rgb colour = test::mean_colour(printed.pages[0], 400, 400, 800, 800);
  EXPECT_GT(colour.r, 200);
  EXPECT_LT(colour.g, 60);
  EXPECT_LT(colour.b, 60);
}

}  // namespace
}  // namespace psdrv::host
