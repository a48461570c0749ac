// The sheets of psdrv's own runs of Ghostscript, the preview and port type
// 3: each document on a sheet of its page's size, whatever paper
// Ghostscript would take, so that a tabloid or a custom page keeps its far
// corners and a small card is no corner of a letter sheet.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "options.h"
#include "psdrv_fixture.h"
#include "support/render.h"

namespace psdrv::host {
namespace {

namespace fs = std::filesystem;
using test::ink_at;
using test::RasterPage;
using test::render_postscript_file;
using test::RenderOptions;
using test::RenderResult;

struct SheetCase {
  const char* name;
  const char* page;  // the open's page=
  int max_x;         // its page frame, device units
  int max_y;
  int width_px;  // the sheet at 30 dots per inch
  int height_px;
};

const SheetCase kSheets[] = {
    {"tabloid", "tabloid", 3299, 5099, 330, 510},
    {"a large custom page", "1400x2000", 4199, 5999, 420, 600},
    {"a card of 4 x 6 inches", "400x600", 1199, 1799, 120, 180},
};

// One page with a square in its top-left corner and one in the far one.
std::string corner_page(const SheetCase& c, const std::string& port) {
  const auto square = [](int x, int y) {
    return "bar pts=" + std::to_string(x - 50) + "," + std::to_string(y - 50) + "," +
           std::to_string(x + 50) + "," + std::to_string(y + 50) + "\n";
  };
  return "open_workstation page=" + std::string(c.page) + " " + port + " fill_interior=solid\n" +
         square(150, 150) + square(c.max_x - 150, c.max_y - 150) +
         "update_workstation\nform_advance\nclose_workstation\n";
}

// The pages of a PDF, rendered as they are.
RenderResult render_pdf(const fs::path& pdf) {
  RenderOptions options;
  options.check_stacks = false;
  options.level1_operands = false;
  return render_postscript_file(pdf.string(), options);
}

void expect_sheet_and_corners(const RenderResult& r, const SheetCase& c) {
  ASSERT_TRUE(r.ok) << r.log;
  ASSERT_EQ(r.pages.size(), 1u) << r.log;
  const RasterPage& page = r.pages[0];
  EXPECT_EQ(page.width(), c.width_px);
  EXPECT_EQ(page.height(), c.height_px);
  EXPECT_TRUE(ink_at(page, 150, 150));
  EXPECT_TRUE(ink_at(page, c.max_x - 150, c.max_y - 150)) << "the far corner";
}

class PageSheets : public PsdrvBinary {
 protected:
  void SetUp() override { PSDRV_SKIP_WITHOUT_GHOSTSCRIPT(); }
};

TEST_F(PageSheets, ThePreviewGivesEveryDocumentASheetOfItsPageSize) {
  std::string script;
  for (const SheetCase& c : kSheets) script += corner_page(c, std::string("file=") + c.name[0] + ".PS");
  const RunResult r = run({"--preview", "out.pdf"}, script);
  ASSERT_EQ(r.status, 0) << r.err;
  RenderResult all = render_pdf(dir_ / "out.pdf");
  ASSERT_EQ(all.pages.size(), std::size(kSheets)) << all.log;
  for (std::size_t i = 0; i < std::size(kSheets); ++i) {
    SCOPED_TRACE(kSheets[i].name);
    RenderResult one = all;
    one.pages = {all.pages[i]};
    expect_sheet_and_corners(one, kSheets[i]);
  }
}

TEST_F(PageSheets, TheResidentInterpreterGivesEveryJobASheetOfItsPageSize) {
  if (!kGhostscriptBuilt) GTEST_SKIP() << "psdrv was built without Ghostscript's library";
  for (const SheetCase& c : kSheets) {
    SCOPED_TRACE(c.name);
    const RunResult r = run({"--interpreter-output", "job.pdf"}, corner_page(c, "port=interpreter"));
    ASSERT_EQ(r.status, 0) << r.err;
    expect_sheet_and_corners(render_pdf(dir_ / "job.pdf"), c);
  }
}

}  // namespace
}  // namespace psdrv::host
