// The gallery of the README as render tests: each example call script runs
// through psdrv as scripts/make-gallery.sh runs it, and its document prints
// through Ghostscript without a PostScript error, with nothing left on the
// stack, within a Level 1 printer's 500 operands, with its pages, and with
// ink where the drawing must be and blank paper where it must not.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "psdrv_fixture.h"
#include "support/process.h"
#include "support/render.h"

namespace psdrv::host {
namespace {

namespace fs = std::filesystem;
using test::RasterPage;

struct Rect {
  int x0, y0, x1, y1;  // device units
};

// What one page must show.
struct Probe {
  enum Kind { kInk, kBlank, kDark, kColour } kind;
  int page;               // from 0
  Rect rect;              // kInk: some ink in it; kBlank: none; kDark, kColour: its mean
  double low = 0;         // kDark: the mean darkness lies in [low, high]
  double high = 1;
  test::Rgb colour = {};  // kColour: within 60 of this in each component
};

constexpr Probe ink(int page, Rect r) { return {Probe::kInk, page, r}; }
constexpr Probe blank(int page, Rect r) { return {Probe::kBlank, page, r}; }
constexpr Probe dark(int page, Rect r, double low, double high) {
  return {Probe::kDark, page, r, low, high};
}
constexpr Probe colour(int page, Rect r, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return {Probe::kColour, page, r, 0, 1, {red, green, blue}};
}

struct Example {
  const char* script;    // in examples/
  const char* document;  // what it writes
  std::vector<std::string> options;
  std::size_t pages;
  std::vector<Probe> probes;
};

const std::vector<Example>& gallery() {
  static const std::vector<Example> examples = {
      {"shapes.calls",
       "SHAPES.PS",
       {},
       2,
       {
           ink(0, {440, 290, 460, 310}),                     // the blue arrow's line
           colour(0, {420, 1250, 480, 1350}, 255, 0, 0),     // the red triangle
           colour(0, {350, 1750, 450, 1850}, 0, 255, 255),   // the cyan circle
           blank(0, {200, 1460, 2400, 1560}),                // between two rows
           colour(0, {2050, 2900, 2150, 3000}, 0, 0, 255),   // the fill inside its clip
           blank(0, {1760, 2935, 1830, 2965}),               // and cut off outside it
           colour(1, {1050, 250, 1250, 450}, 255, 0, 0),     // colour index 2
           colour(1, {250, 250, 450, 450}, 255, 255, 255),   // colour index 0
           dark(1, {2000, 300, 2200, 1600}, 0.2, 0.4),       // a direct grey of 700
       }},
      {"text.calls",
       "TEXT.PS",
       {"--driver-dir", "driver"},
       2,
       {
           dark(0, {300, 220, 1300, 300}, 0.05, 1),          // the title
           ink(0, {1300, 650, 1700, 700}),                   // Symbol
           ink(0, {300, 730, 1300, 780}),                    // the downloaded font
           ink(0, {670, 1100, 730, 1450}),                   // "90 degrees", upward
           blank(0, {300, 2600, 2300, 3200}),
           dark(1, {0, 0, 1000, 120}, 0.01, 1),              // line-printer text at the top
           dark(1, {200, 380, 1450, 500}, 0.05, 1),          // the bar in the skipped window
           blank(1, {0, 1500, 2500, 3200}),
       }},
      {"images.calls",
       "IMAGES.PS",
       {"--drive", "E=images"},
       2,
       {
           dark(0, {310, 610, 1090, 1290}, 0.15, 0.9),       // five times its size
           dark(0, {700, 1550, 1800, 2350}, 0.15, 0.9),      // centred, aspect kept
           blank(0, {350, 1550, 600, 2350}),                 // beside it, in its frame
           dark(1, {310, 310, 770, 530}, 0.1, 0.9),          // the grey pictures
           dark(1, {310, 1310, 770, 1530}, 0.1, 0.9),
           blank(1, {900, 300, 2400, 3000}),
       }},
      {"placed_drawing.calls",
       "PLACED.PS",
       {},
       1,
       {
           dark(0, {250, 350, 2300, 1150}, 0.2, 0.9),        // stretched across the frame
           blank(0, {250, 1450, 1150, 1700}),                // above the centred drawing
           dark(0, {250, 1850, 1150, 2350}, 0.2, 0.9),       // the centred drawing
           ink(0, {1840, 2490, 1860, 2510}),                 // the circle inside the clip
           blank(0, {1800, 2130, 1900, 2200}),               // and cut off above it
           dark(0, {250, 3010, 2300, 3090}, 0.8, 1),         // the bar of the driver's own
       }},
      {"report.calls",
       "REPORT.PS",
       {},
       3,
       {
           dark(0, {200, 240, 1200, 310}, 0.05, 1),          // the heading
           colour(0, {1500, 1000, 1750, 2600}, 0, 0, 255),   // the third bar
           blank(0, {460, 800, 790, 1750}),                  // above the first
           colour(1, {1440, 1020, 1510, 1090}, 255, 0, 0),   // the first slice
           colour(1, {1570, 1600, 1640, 1660}, 255, 0, 255), // the last slice
           dark(2, {0, 0, 1400, 120}, 0.01, 1),              // the table's heading
           ink(2, {2000, 3100, 2350, 3160}),                 // the page number
           blank(2, {0, 1000, 2500, 3000}),
       }},
  };
  return examples;
}

void check(const RasterPage& page, const Probe& probe) {
  const Rect& r = probe.rect;
  switch (probe.kind) {
    case Probe::kInk:
      EXPECT_GT(test::dark_fraction(page, r.x0, r.y0, r.x1, r.y1), 0.0);
      break;
    case Probe::kBlank:
      EXPECT_EQ(test::mean_darkness(page, r.x0, r.y0, r.x1, r.y1), 0.0);
      break;
    case Probe::kDark: {
      const double darkness = test::mean_darkness(page, r.x0, r.y0, r.x1, r.y1);
      EXPECT_GE(darkness, probe.low);
      EXPECT_LE(darkness, probe.high);
      break;
    }
    case Probe::kColour: {
      const test::Rgb mean = test::mean_colour(page, r.x0, r.y0, r.x1, r.y1);
      EXPECT_NEAR(mean.r, probe.colour.r, 60);
      EXPECT_NEAR(mean.g, probe.colour.g, 60);
      EXPECT_NEAR(mean.b, probe.colour.b, 60);
      break;
    }
  }
}

class Gallery : public PsdrvBinary {
 protected:
  void SetUp() override {
    PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
    const test::ProcessResult prepared = test::run_process(
        {"bash", PSDRV_SOURCE_DIR "/scripts/prepare-examples.sh", dir_.string(),
         PSDRV_IMAGE_ENCODER},
        120);
    ASSERT_EQ(prepared.exit_status, 0) << prepared.output;
  }
};

TEST_F(Gallery, EveryExamplePrintsWhatItsPicturesShow) {
  for (const Example& example : gallery()) {
    SCOPED_TRACE(example.script);
    std::vector<std::string> args = {"--alert-answer", "1"};
    args.insert(args.end(), example.options.begin(), example.options.end());
    args.push_back(std::string(PSDRV_SOURCE_DIR) + "/examples/" + example.script);
    RunOptions options;
    options.time_bound = 60;
    const RunResult r = run(args, options);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    test::RenderOptions render;
    render.kind = test::RasterKind::kRgb;
    const test::RenderResult printed =
        test::render_postscript_file((dir_ / example.document).string(), render);
    ASSERT_TRUE(printed.ok) << printed.log;
    ASSERT_EQ(printed.pages.size(), example.pages);
    for (std::size_t i = 0; i < example.probes.size(); ++i) {
      const Probe& probe = example.probes[i];
      SCOPED_TRACE("probe " + std::to_string(i) + " on page " + std::to_string(probe.page + 1));
      check(printed.pages[static_cast<std::size_t>(probe.page)], probe);
    }
  }
}

}  // namespace
}  // namespace psdrv::host
