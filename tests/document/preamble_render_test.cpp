// The preamble under Ghostscript: documents built the way the driver writes
// them (header, bounding box, both preamble files, the guard, the set-up
// lines, the font array, pages framed by save levels, the trailer) with
// drawing text as the driver writes it, rendered and probed where the
// drawing must leave ink and where it must not.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "document/document_text.h"
#include "support/render.h"

namespace psdrv::test {
namespace {

constexpr int kLetterMaxY = 3299;     // page_max_y of a letter page
constexpr int kLandscapeMaxY = 2549;  // page_max_y of a letter page turned

std::string read_driver_file(const char* name) {
  std::ifstream in(std::string(PSDRV_SOURCE_DRIVER_DIR) + "/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The driver sends every line feed of its own text as CR LF.
std::string driver_text(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A point as the driver writes it: x, and y flipped against page_max_y.
std::string pt(int x, int y, int max_y = kLetterMaxY) {
  return std::to_string(x) + " " + std::to_string(max_y - y) + " ";
}

// The closed rectangle between two corners (host coordinates), as "fa"
// takes it.
std::string rect(int x0, int y0, int x1, int y1, int max_y = kLetterMaxY) {
  return pt(x0, y0, max_y) + pt(x1, y0, max_y) + pt(x1, y1, max_y) + pt(x0, y1, max_y) + "fa\n";
}

struct PageSetup {
  std::string bounding_box = "0 0 611 791 ";
  std::string document_operands = "684 864 0 1 /letter ";
  std::string matrix_operands = "1 2549 2550 3300 false ";
};

const PageSetup kLetter{};
const PageSetup kLetterLandscape{"0 0 611 791 ", "684 864 0 1 /letter ", "1 2549 2550 3300 true "};

// The prolog up to the first page's "UserSoP", as the driver writes it.
std::string prolog(const PageSetup& setup, const std::string& font_array = kBuiltinFontArray) {
  return driver_text(kHeaderLines + "%%BoundingBox: " + setup.bounding_box + "\n%%EndComments\n") +
         read_driver_file("ps1.pre") + read_driver_file("ps2.pre") +
         driver_text("gsave\n" + kGuardText + setup.document_operands + "YAXINIDOC yaxinit\n" +
                     setup.matrix_operands + "YAXMATINI\n" + font_array + kFirstPage);
}

// The trailer after `shown` pages ended by a form advance.
std::string trailer(std::size_t shown) {
  return "svobj restore gr end grestore\n%%Trailer\n%%Pages: " + std::to_string(shown) +
         " \n%%EOF\n";
}

const std::string kPageEnd =
    "%End page\nshowpage svobj restore gr\ngs /svobj save def\n%Begin page\nUserSoP\n";

// A whole document: every page ended by a form advance after an update,
// then the trailer.
std::string document(const std::vector<std::string>& pages, const PageSetup& setup = kLetter) {
  std::string doc = prolog(setup);
  for (const std::string& page : pages) doc += driver_text(page + kPageEnd);
  doc += driver_text(trailer(pages.size()));
  return doc;
}

// Fill pattern entries as the driver sends them, and a pattern turned the
// way the driver turns it (R[k][c] = S[15 - c][k] for 2700).
std::string hatch_vertical() {
  std::string s;
  for (int i = 0; i < 32; ++i) s += "80";
  return s;  // columns 0 and 8 of every row
}
std::string hatch_horizontal() {
  return "ffff0000000000000000000000000000ffff0000000000000000000000000000";  // rows 0 and 8
}
std::string turned_2700(const std::string& hex) {
  auto bit = [&](int row, int col) {
    const int byte =
        std::stoi(hex.substr(static_cast<std::size_t>((row * 2 + col / 8) * 2), 2), nullptr, 16);
    return (byte >> (7 - col % 8)) & 1;
  };
  std::string out;
  const char* digits = "0123456789abcdef";
  for (int k = 0; k < 16; ++k) {
    for (int half = 0; half < 2; ++half) {
      int byte = 0;
      for (int c = half * 8; c < half * 8 + 8; ++c) byte = byte * 2 + bit(15 - c, k);
      out += digits[byte >> 4];
      out += digits[byte & 15];
    }
  }
  return out;
}
std::string pattern_fill(const std::string& hex) {
  return "gs /pstr<" + hex + ">def setpat\ngs eofill gr deflin closepath stroke gr\n";
}

class PreambleRender : public ::testing::Test {
 protected:
  void SetUp() override { PSDRV_SKIP_WITHOUT_GHOSTSCRIPT(); }

  // Renders and checks that Ghostscript ran clean and made `pages` pages.
  static RenderResult render(const std::string& doc, std::size_t pages, int dpi = 30,
                             RasterKind kind = RasterKind::kGrey,
                             const std::string& paper = "letter") {
    RenderOptions options;
    options.dpi = dpi;
    options.kind = kind;
    options.default_paper = paper;
    RenderResult r = render_postscript(doc, options);
    EXPECT_TRUE(r.ok) << r.log;
    EXPECT_EQ(r.pages.size(), pages) << r.log;
    return r;
  }
};

// ---------------------------------------------------------------------------
// Document set-up and page framing

TEST_F(PreambleRender, BlankPageStaysBlankOnLetterMedia) {
  const RenderResult r = render(document({""}), 1);
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_EQ(r.pages[0].width(), 255);
  EXPECT_EQ(r.pages[0].height(), 330);
  EXPECT_TRUE(blank(r.pages[0]));
}

// 11 x 17 inches, and a custom page of 14 x 20 inches: no paper name fits.
constexpr int kTabloidMaxY = 5099;
constexpr int kLargeCustomMaxY = 5999;
const PageSetup kTabloid{"0 0 791 1223 ", "842 1296 0 1 /qzothersize ", "1 3299 3300 5100 false "};
const PageSetup kLargeCustom{"0 0 1007 1439 ", "842 1512 0 1 /qzothersize ",
                             "1 4199 4200 6000 false "};

struct MediaCase {
  const char* name;
  PageSetup setup;
  const char* default_paper;
  int width_px;  // at 30 dpi
  int height_px;
};

// Named papers are asked for; any other page size keeps the media that is
// loaded when it fits there, since the driver's page may be a sheet with
// margins, and asks for a sheet of its own size when it does not.
const MediaCase kMediaCases[] = {
    {"letter", kLetter, "a4", 255, 330},
    {"a4", {"0 0 595 841 ", "668 914 0 1 /a4 ", "1 2480 2481 3507 false "}, "letter", 248, 351},
    {"legal",
     {"0 0 611 1007 ", "684 1080 0 1 /legal ", "1 2549 2550 4200 false "},
     "letter",
     255,
     420},
    {"b5", {"0 0 498 708 ", "571 781 0 1 /b5 ", "1 2078 2079 2952 false "}, "letter", 208, 295},
    {"other size on letter",
     {"0 0 239 239 ", "312 312 0 1 /qzothersize ", "1 999 1000 1000 false "},
     "letter",
     255,
     330},
    {"other size on a4",
     {"0 0 539 719 ", "612 792 0 1 /qzothersize ", "1 2249 2250 3000 false "},
     "a4",
     248,
     351},
    {"tabloid on letter", kTabloid, "letter", 330, 510},
    {"a large custom page on a4", kLargeCustom, "a4", 420, 600},
    {"a page only taller than letter", {"0 0 539 1007 ", "612 1080 0 1 /qzothersize ",
                                        "1 2249 2250 4200 false "}, "letter", 225, 420},
};

TEST_F(PreambleRender, MediaFollowsThePaperName) {
  for (const MediaCase& c : kMediaCases) {
    const RenderResult r =
        render(document({""}, c.setup), 1, 30, RasterKind::kGrey, c.default_paper);
    ASSERT_EQ(r.pages.size(), 1u) << c.name;
    EXPECT_EQ(r.pages[0].width(), c.width_px) << c.name;
    EXPECT_EQ(r.pages[0].height(), c.height_px) << c.name;
  }
}

// A page larger than the loaded media loses nothing: its far corner, and the
// corner it shares with the loaded sheet, both show their ink.
TEST_F(PreambleRender, APageLargerThanTheMediaKeepsItsFarCorners) {
  struct Case {
    const char* name;
    const PageSetup& setup;
    int max_x;
    int max_y;
  };
  for (const Case& c : {Case{"tabloid", kTabloid, 3299, kTabloidMaxY},
                        Case{"custom", kLargeCustom, 4199, kLargeCustomMaxY}}) {
    SCOPED_TRACE(c.name);
    const std::string page = rect(100, 100, 200, 200, c.max_y) + "gs eofill gr\n" +
                             rect(c.max_x - 200, c.max_y - 200, c.max_x - 100, c.max_y - 100,
                                  c.max_y) +
                             "gs eofill gr\n";
    const RenderResult r = render(document({page}, c.setup), 1);
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_TRUE(ink_at(r.pages[0], 150, 150));
    EXPECT_TRUE(ink_at(r.pages[0], c.max_x - 150, c.max_y - 150)) << "the far corner";
  }
}

TEST_F(PreambleRender, EveryShownPageIsOnePage) {
  const RenderResult r = render(document({rect(100, 100, 400, 400) + "gs eofill gr\n",
                                          rect(1000, 1000, 1300, 1300) + "gs eofill gr\n", ""}),
                                3);
  ASSERT_EQ(r.pages.size(), 3u);
  // Each page shows only its own drawing.
  EXPECT_TRUE(ink_at(r.pages[0], 250, 250));
  EXPECT_FALSE(ink_at(r.pages[0], 1150, 1150));
  EXPECT_TRUE(ink_at(r.pages[1], 1150, 1150));
  EXPECT_FALSE(ink_at(r.pages[1], 250, 250));
  EXPECT_TRUE(blank(r.pages[2]));
}

TEST_F(PreambleRender, CopiesMultiplyThePages) {
  PageSetup setup;
  setup.document_operands = "684 864 0 3 /letter ";
  const RenderResult r = render(document({rect(100, 100, 400, 400) + "gs eofill gr\n"}, setup), 3);
  for (const RasterPage& page : r.pages) EXPECT_TRUE(ink_at(page, 250, 250));
}

TEST_F(PreambleRender, TrailerShowsAnUpdatedLastPage) {
  // Update workstation and close without a form advance: "showpage " starts
  // the trailer.
  const std::string doc =
      prolog(kLetter) +
      driver_text(rect(100, 100, 400, 400) + "gs eofill gr\n" + "showpage " + trailer(0));
  const RenderResult r = render(doc, 1);
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_TRUE(ink_at(r.pages[0], 250, 250));
}

TEST_F(PreambleRender, FontArrayHoldsTheNamesInTableOrder) {
  // The square is drawn only if entry k holds the k-th name as written.
  const std::string check =
      "fonts 0 get /GCourier eq fonts 8 get /GTimes-Roman eq and fonts 12 get /Symbol eq and "
      "fpt 13 eq and { " +
      rect(200, 200, 500, 500) + "gs eofill gr } if\n";
  const RenderResult r = render(document({check}), 1);
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_TRUE(ink_at(r.pages[0], 350, 350));
}

TEST_F(PreambleRender, FontArrayDropsNamesBeyondItsSize) {
  const std::string fonts =
      "/fonts 2 array def /fpt 0 def\n/GCourier addfont\n/GCourier-Bold addfont\n"
      "/GTimes-Roman addfont\n";
  const std::string doc =
      prolog(kLetter, fonts) +
      driver_text("fonts 1 get /GCourier-Bold eq fpt 2 eq and { " + rect(200, 200, 500, 500) +
                  "gs eofill gr } if\n" + kPageEnd + trailer(1));
  const RenderResult r = render(doc, 1);
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_TRUE(ink_at(r.pages[0], 350, 350));
}

TEST_F(PreambleRender, EveryPageStartsWithSolidLinesOneUnitWide) {
  // The driver writes its line state at a page start only where it differs
  // from solid lines one unit wide; whatever the page before set is gone.
  const std::string line = pt(300, 1000) + "1 " + pt(300, 400) + "path\nstroke\n";
  const RenderResult r =
      render(document({"31 setlinewidth\n[44 20]0 setdash\n" + line, line}), 2, 100);
  ASSERT_EQ(r.pages.size(), 2u);
  // Wide on page 1: ink beside the line's axis; thin on page 2.
  EXPECT_GT(dark_fraction(r.pages[0], 304, 420, 306, 980), 0.3);
  EXPECT_DOUBLE_EQ(dark_fraction(r.pages[1], 304, 420, 306, 980), 0.0);
  // Solid: no gap along the thin line of page 2.
  for (int y = 420; y <= 980; y += 6) EXPECT_TRUE(ink_at(r.pages[1], 300, y)) << y;
}

TEST_F(PreambleRender, LandscapePageLiesAcrossThePortraitSheet) {
  // Landscape coordinates: x along the long side, y flipped against 2549.
  const std::string fill = rect(100, 100, 700, 400, kLandscapeMaxY) + "gs eofill gr\n";
  const RenderResult r = render(document({fill}, kLetterLandscape), 1, 30);
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_EQ(r.pages[0].width(), 255);
  EXPECT_EQ(r.pages[0].height(), 330);
  EXPECT_GT(dark_fraction(r.pages[0], 150, 150, 650, 350, PageTurn::kLandscape), 0.95);
  // The landscape page's top left corner is the sheet's lower left corner.
  EXPECT_FALSE(ink_at(r.pages[0], 400, 300, PageTurn::kPortrait));
  const Pixel p = pixel_of(r.pages[0], 400, 250, PageTurn::kLandscape);
  EXPECT_LT(p.x, 255 / 2);
  EXPECT_GT(p.y, 330 / 2);
  EXPECT_LT(r.pages[0].grey(p.x, p.y), 128);
  EXPECT_DOUBLE_EQ(dark_fraction(r.pages[0], 1000, 1000, 3200, 2500, PageTurn::kLandscape), 0.0);
}

TEST_F(PreambleRender, ScaleOperandMagnifiesFromTheLowerLeftCorner) {
  PageSetup setup;
  setup.matrix_operands = "2.19 2549 2550 3300 false ";
  // Printer square from 100 to 200 units: on the sheet from 219 to 438.
  const std::string fill = "100 100 200 100 200 200 100 200 fa\ngs eofill gr\n";
  const RenderResult r = render(document({fill}, setup), 1, 50);
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_GT(dark_fraction(r.pages[0], 250, 3300 - 410, 410, 3300 - 250), 0.95);
  EXPECT_FALSE(ink_at(r.pages[0], 150, 3300 - 150));
  EXPECT_FALSE(ink_at(r.pages[0], 500, 3300 - 500));
}

// ---------------------------------------------------------------------------
// Lines and markers

TEST_F(PreambleRender, PolylineDrawsItsSegments) {
  const std::string doc = document(
      {"9 setlinewidth\n" + pt(200, 300) + pt(200, 100) + "2 " + pt(100, 100) + "path\nstroke\n"});
  const RenderResult r = render(doc, 1, 50);
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_TRUE(ink_at(r.pages[0], 150, 100));
  EXPECT_TRUE(ink_at(r.pages[0], 200, 200));
  EXPECT_FALSE(ink_at(r.pages[0], 140, 220));
  EXPECT_FALSE(ink_at(r.pages[0], 200, 420));
}

TEST_F(PreambleRender, LongPolylineContinuesAcrossChunks) {
  // 120 points: points 100 down to 2, "99 ", point 1, "path", then points
  // 120 down to 102, "19 ", point 101 and "addpath".
  auto x_of = [](int i) { return 100 + i * 20; };
  std::string text = "9 setlinewidth\n";
  for (int i = 100; i >= 2; --i) text += pt(x_of(i), 1000);
  text += "99 " + pt(x_of(1), 1000) + "path\n";
  for (int i = 120; i >= 102; --i) text += pt(x_of(i), 1000);
  text += "19 " + pt(x_of(101), 1000) + "addpath\nstroke\n";
  const RenderResult r = render(document({text}), 1, 50);
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_GT(dark_fraction(r.pages[0], x_of(1), 998, x_of(120), 1002), 0.95);
}

struct MarkerCase {
  int type;
  std::vector<std::pair<double, double>> ink;  // offsets in half heights, host axes
  std::vector<std::pair<double, double>> empty;
};

const MarkerCase kMarkerCases[] = {
    {1, {{0, 0}}, {{.5, 0}, {0, .5}}},
    {2, {{.7, 0}, {-.7, 0}, {0, .7}, {0, -.7}}, {{.6, .6}, {-.6, -.6}}},
    {3, {{0, .7}, {0, -.7}, {.6, .35}, {-.6, -.35}, {.6, -.35}}, {{.7, 0}, {-.7, 0}, {.6, .6}}},
    {4, {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}}, {{0, 0}, {.5, 0}, {0, .5}}},
    {5, {{.6, .6}, {-.6, -.6}, {.6, -.6}, {-.6, .6}}, {{.7, 0}, {0, .7}}},
    {6, {{1, 0}, {0, 1}, {.5, .5}, {-.5, -.5}}, {{0, 0}, {1, 1}, {-1, -1}}},
    {7, {{1, 0}, {0, -1}, {.707, .707}, {-.707, -.707}}, {{0, 0}, {1, 1}, {.4, 0}}},
    // Pointing up: the tip above the centre, the base below (host y down).
    {8, {{0, -1}, {0, 1}, {.5, 0}, {-.5, 0}, {.9, 1}}, {{0, 0}, {1, -1}, {-1, -1}}},
};

TEST_F(PreambleRender, EveryMarkerTypeHasItsShape) {
  constexpr int kHeight = 300;
  constexpr int kHalf = kHeight / 2;
  std::vector<std::pair<int, int>> centres;
  std::string text;
  for (const MarkerCase& c : kMarkerCases) {
    const int x = 300 + ((c.type - 1) % 4) * 600;
    const int y = 400 + ((c.type - 1) / 4) * 600;
    centres.push_back({x, y});
    text += pt(x, y) + "1 " + std::to_string(kHeight) + " " + std::to_string(c.type) + " marker\n";
  }
  const RenderResult r = render(document({text}), 1, 50);
  ASSERT_EQ(r.pages.size(), 1u);
  for (std::size_t i = 0; i < std::size(kMarkerCases); ++i) {
    const MarkerCase& c = kMarkerCases[i];
    const auto [x, y] = centres[i];
    for (const auto& [dx, dy] : c.ink) {
      EXPECT_TRUE(
          ink_at(r.pages[0], x + static_cast<int>(dx * kHalf), y + static_cast<int>(dy * kHalf)))
          << "type " << c.type << " at " << dx << "," << dy;
    }
    for (const auto& [dx, dy] : c.empty) {
      EXPECT_FALSE(ink_at(r.pages[0], x + static_cast<int>(dx * kHalf),
                          y + static_cast<int>(dy * kHalf), PageTurn::kPortrait, 0))
          << "type " << c.type << " at " << dx << "," << dy;
    }
  }
}

TEST_F(PreambleRender, SeveralMarkersInOneCall) {
  const RenderResult r =
      render(document({pt(300, 300) + pt(900, 700) + pt(1500, 300) + "3 200 4 marker\n"}), 1, 50);
  ASSERT_EQ(r.pages.size(), 1u);
  for (const auto& [x, y] : {std::pair{300, 300}, {900, 700}, {1500, 300}}) {
    EXPECT_TRUE(ink_at(r.pages[0], x + 100, y)) << x;
    EXPECT_FALSE(ink_at(r.pages[0], x, y, PageTurn::kPortrait, 0)) << x;
  }
}

TEST_F(PreambleRender, DotRoundEndsAndRoundLines) {
  std::string text = "31 setlinewidth\n";
  text += pt(300, 300) + "dot\n";
  // Two thick lines ending at x 1000: square, and round with rend.
  text += pt(1000, 600) + "1 " + pt(600, 600) + "path\nstroke\n";
  text += pt(1000, 900) + "1 " + pt(600, 900) + "path\nstroke\n" + pt(1000, 900) + "rend\n";
  text += pt(1000, 1200) + "1 " + pt(600, 1200) + "path\nrl\n";
  const RenderResult r = render(document({text}), 1, 100);
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_TRUE(ink_at(r.pages[0], 300, 300, PageTurn::kPortrait, 0));
  EXPECT_FALSE(ink_at(r.pages[0], 1010, 600, PageTurn::kPortrait, 0));
  EXPECT_TRUE(ink_at(r.pages[0], 1010, 900, PageTurn::kPortrait, 0));
  EXPECT_TRUE(ink_at(r.pages[0], 1010, 1200, PageTurn::kPortrait, 0));
  // A round end is round: nothing at the square end's corner.
  EXPECT_FALSE(ink_at(r.pages[0], 1015, 915, PageTurn::kPortrait, 0));
}

TEST_F(PreambleRender, ArrowHeadsOnlyWhereFlagged) {
  // Lines along x from 300 to 1000, in both forms: arrowline with its array
  // of points, and a path with arrowhead at its ends as the driver writes an
  // arrowed polyline (the end's head first, its stop point left for the
  // path; the start's head in place of the first point).
  auto arrowline = [](bool begin, bool end, int y) {
    return std::string(begin ? "true " : "false ") + (end ? "true" : "false") + "[" + pt(300, y) +
           pt(1000, y) + "]arrowline stroke\n";
  };
  auto arrowhead_path = [](bool begin, bool end, int y) {
    std::string text = end ? pt(1000, y) + pt(650, y) + "arrowhead\n" : pt(1000, y);
    text += pt(650, y) + "2 " + pt(300, y);
    if (begin) text += pt(650, y) + "arrowhead ";
    return text + "path\nstroke\n";
  };
  struct Row {
    bool begin, end;
  };
  const Row rows[] = {{false, true}, {true, false}, {false, false}, {true, true}};
  std::string text = "5 setlinewidth\n";
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const int y = 300 + static_cast<int>(i) * 300;
    text += arrowline(rows[i].begin, rows[i].end, y) + arrowhead_path(rows[i].begin, rows[i].end, y + 150);
  }
  const RenderResult r = render(document({text}), 1, 100);
  ASSERT_EQ(r.pages.size(), 1u);
  const RasterPage& p = r.pages[0];
  // A head 36 units long is 10 units wide on each side near its base, the
  // line 2.5.
  auto head_at = [&](int x, int y) {
    return ink_at(p, x, y - 7, PageTurn::kPortrait, 0) &&
           ink_at(p, x, y + 7, PageTurn::kPortrait, 0);
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    for (int y : {300 + static_cast<int>(i) * 300, 450 + static_cast<int>(i) * 300}) {
      SCOPED_TRACE(y);
      EXPECT_EQ(head_at(330, y), rows[i].begin);
      EXPECT_EQ(head_at(970, y), rows[i].end);
      // The shaft is drawn all along.
      for (int x = 320; x <= 980; x += 30) EXPECT_TRUE(ink_at(p, x, y)) << x;
    }
  }
}

TEST_F(PreambleRender, ArrowlineIgnoresRepeatedEndPoints) {
  // The head takes its direction from the nearest point elsewhere.
  const std::string text = "5 setlinewidth\nfalse true[" + pt(300, 400) + pt(1000, 400) +
                           pt(1000, 400) + "]arrowline stroke\n";
  const RenderResult r = render(document({text}), 1, 100);
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_TRUE(ink_at(r.pages[0], 970, 393, PageTurn::kPortrait, 0));
  EXPECT_TRUE(ink_at(r.pages[0], 970, 407, PageTurn::kPortrait, 0));
}

// ---------------------------------------------------------------------------
// Fills

TEST_F(PreambleRender, SolidFillAndItsOutline) {
  const std::string text =
      rect(200, 200, 600, 500) + "gs gs eofill gr deflin closepath stroke gr\n";
  const RenderResult r = render(document({text}), 1, 50);
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_GT(dark_fraction(r.pages[0], 210, 210, 590, 490), 0.99);
  EXPECT_DOUBLE_EQ(dark_fraction(r.pages[0], 650, 200, 1000, 500), 0.0);
}

struct TintCase {
  const char* tint;
  double darkness;  // mean darkness of a black fill so tinted
};

const TintCase kTintCases[] = {{"0", 1.0}, {".25", .75}, {".5", .5}, {".875", .125}, {"1", 0.0}};

TEST_F(PreambleRender, TintIsLighterThanSolid) {
  std::string text;
  for (std::size_t i = 0; i < std::size(kTintCases); ++i) {
    const int x = 200 + static_cast<int>(i) * 400;
    text += rect(x, 200, x + 300, 500) + "gs " + kTintCases[i].tint + " stint\neofill gr\n";
  }
  const RenderResult r = render(document({text}), 1, 30);
  ASSERT_EQ(r.pages.size(), 1u);
  for (std::size_t i = 0; i < std::size(kTintCases); ++i) {
    const int x = 200 + static_cast<int>(i) * 400;
    EXPECT_NEAR(mean_darkness(r.pages[0], x + 20, 220, x + 280, 480), kTintCases[i].darkness, 0.03)
        << kTintCases[i].tint;
  }
}

TEST_F(PreambleRender, TintMixesTheColourWithWhite) {
  const std::string text = "2 sci\n" + rect(200, 200, 600, 500) + "gs .5 stint\neofill gr\n";
  const RenderResult r = render(document({text}), 1, 30, RasterKind::kRgb);
  ASSERT_EQ(r.pages.size(), 1u);
  const Rgb c = mean_colour(r.pages[0], 250, 250, 550, 450);
  EXPECT_GT(c.r, 245);
  EXPECT_NEAR(c.g, 128, 6);
  EXPECT_NEAR(c.b, 128, 6);
}

TEST_F(PreambleRender, OutlineKeepsTheFullColourAfterATint) {
  // A hollow interior is "1 stint": a white fill. Its outline must still
  // show, in the fill colour and not in the tint.
  const std::string text = "5 setlinewidth\n" + rect(200, 200, 600, 500) +
                           "gs 1 stint\ngs eofill gr deflin closepath stroke gr\n";
  const RenderResult r = render(document({text}), 1, 100);
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_TRUE(ink_at(r.pages[0], 400, 200));
  EXPECT_TRUE(ink_at(r.pages[0], 200, 350));
  EXPECT_DOUBLE_EQ(dark_fraction(r.pages[0], 230, 230, 570, 470), 0.0);
}

TEST_F(PreambleRender, HollowFillPaintsOverWhatLiesBeneath) {
  const std::string text = rect(200, 200, 1000, 600) + "gs eofill gr\n" + rect(400, 300, 800, 500) +
                           "gs 1 stint\neofill gr\n";
  const RenderResult r = render(document({text}), 1, 30);
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_DOUBLE_EQ(dark_fraction(r.pages[0], 450, 330, 750, 470), 0.0);
  EXPECT_GT(dark_fraction(r.pages[0], 220, 220, 380, 580), 0.99);
}

// Counts changes between ink and no ink along a row and along a column of
// pixels through the middle of a rectangle.
struct Stripes {
  int along_row = 0;
  int along_column = 0;
};

Stripes stripes(const RasterPage& page, int x0, int y0, int x1, int y1, PageTurn turn) {
  const Pixel a = pixel_of(page, x0, y0, turn);
  const Pixel b = pixel_of(page, x1, y1, turn);
  const int left = std::min(a.x, b.x), right = std::max(a.x, b.x);
  const int top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
  Stripes s;
  const int mid_y = (top + bottom) / 2, mid_x = (left + right) / 2;
  for (int x = left + 1; x <= right; ++x) {
    s.along_row += (page.grey(x, mid_y) < 128) != (page.grey(x - 1, mid_y) < 128);
  }
  for (int y = top + 1; y <= bottom; ++y) {
    s.along_column += (page.grey(mid_x, y) < 128) != (page.grey(mid_x, y - 1) < 128);
  }
  return s;
}

TEST_F(PreambleRender, HatchPaintsLinesWithGaps) {
  // Vertical lines in columns 0 and 8: stripes across the row, none down
  // the column; horizontal lines the other way round.
  const std::string text = rect(300, 300, 1100, 900) + pattern_fill(hatch_vertical()) +
                           rect(1300, 300, 2100, 900) + pattern_fill(hatch_horizontal());
  const RenderResult r = render(document({text}), 1, 100);
  ASSERT_EQ(r.pages.size(), 1u);
  const RasterPage& p = r.pages[0];
  const double vertical = dark_fraction(p, 330, 330, 1070, 870);
  EXPECT_GT(vertical, 0.05);
  EXPECT_LT(vertical, 0.35);
  const Stripes v = stripes(p, 330, 330, 1070, 870, PageTurn::kPortrait);
  EXPECT_GE(v.along_row, 20);
  EXPECT_EQ(v.along_column, 0);
  const Stripes h = stripes(p, 1330, 330, 2070, 870, PageTurn::kPortrait);
  EXPECT_EQ(h.along_row, 0);
  EXPECT_GE(h.along_column, 20);
  // Nothing beyond the fill area but its outline.
  EXPECT_DOUBLE_EQ(dark_fraction(p, 300, 920, 2100, 1200), 0.0);
}

TEST_F(PreambleRender, PatternZeroBitsShowWhatLiesBeneath) {
  // A white hatch over a black fill leaves the black between its lines.
  const std::string text = rect(300, 300, 1100, 900) + "gs eofill gr\n" +
                           "colmap 2 [1 1 1 ] put\n2 sci\n" + rect(300, 300, 1100, 900) +
                           "gs /pstr<" + hatch_vertical() + ">def setpat\neofill gr\n";
  const RenderResult r = render(document({text}), 1, 100);
  ASSERT_EQ(r.pages.size(), 1u);
  const double dark = dark_fraction(r.pages[0], 330, 330, 1070, 870);
  EXPECT_GT(dark, 0.65);
  EXPECT_LT(dark, 0.95);
}

TEST_F(PreambleRender, PatternsOfNeighbouringFillsMeet) {
  // Two fills side by side continue one grid of cells: the stripes keep
  // their spacing across the joint at x 700.
  const std::string text = rect(300, 300, 700, 900) + "gs /pstr<" + hatch_vertical() +
                           ">def setpat\neofill gr\n" + rect(700, 300, 1100, 900) + "gs /pstr<" +
                           hatch_vertical() + ">def setpat\neofill gr\n";
  const std::string whole =
      rect(300, 1300, 1100, 1900) + "gs /pstr<" + hatch_vertical() + ">def setpat\neofill gr\n";
  const RenderResult r = render(document({text + whole}), 1, 100);
  ASSERT_EQ(r.pages.size(), 1u);
  const RasterPage& p = r.pages[0];
  for (int x = 310; x <= 1090; x += 3) {
    EXPECT_EQ(ink_at(p, x, 600, PageTurn::kPortrait, 0), ink_at(p, x, 1600, PageTurn::kPortrait, 0))
        << x;
  }
}

TEST_F(PreambleRender, PatternStandsUprightOnALandscapePage) {
  // In landscape the driver turns a pattern by 2700 before it sends it. A
  // horizontal hatch so sent must come out horizontal on the landscape page,
  // that is as vertical stripes across the portrait sheet.
  const std::string text =
      rect(300, 300, 1100, 900, kLandscapeMaxY) + pattern_fill(turned_2700(hatch_horizontal()));
  const RenderResult r = render(document({text}, kLetterLandscape), 1, 100);
  ASSERT_EQ(r.pages.size(), 1u);
  const Stripes s = stripes(r.pages[0], 330, 330, 1070, 870, PageTurn::kLandscape);
  EXPECT_GE(s.along_row, 20);  // sheet rows cross the landscape page's lines
  EXPECT_EQ(s.along_column, 0);
}

TEST_F(PreambleRender, PatternOnAnEmptyPathPaintsNothing) {
  const RenderResult r =
      render(document({"np gs /pstr<" + hatch_vertical() + ">def setpat\neofill gr\n"}), 1);
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_TRUE(blank(r.pages[0]));
}

TEST_F(PreambleRender, OutlineClosesEverySubPath) {
  // Two squares as sub-paths ("np" and one "dpath" each), outline only: the
  // closing edge of the first square must be drawn as well as the last's.
  auto square = [](int x, int y) {
    return pt(x, y + 300) + pt(x + 300, y + 300) + pt(x + 300, y) + "3 " + pt(x, y) + "dpath\n";
  };
  const std::string text =
      "np " + square(200, 200) + square(800, 200) + "gs deflin closepath stroke gr\n";
  const RenderResult r = render(document({text}), 1, 100);
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_TRUE(ink_at(r.pages[0], 200, 350));  // left edge of the first square: its closing edge
  EXPECT_TRUE(ink_at(r.pages[0], 800, 350));
  EXPECT_TRUE(ink_at(r.pages[0], 350, 500));
}

TEST_F(PreambleRender, OutlineClosesEverySubPathOfMany) {
  // Eighty squares, more than one walk of the path collects, and the
  // curved outline of a drop: each gets its closing edge.
  std::string text = "np ";
  for (int i = 0; i < 80; ++i) {
    const int x = 200 + (i % 10) * 200;
    const int y = 200 + (i / 10) * 200;
    text += pt(x, y + 100) + pt(x + 100, y + 100) + pt(x + 100, y) + "3 " + pt(x, y) + "dpath\n";
  }
  text += pt(300, 2000) + "mto\n" + pt(500, 1800) + pt(700, 2200) + pt(900, 2000) + "cto\n" +
          pt(900, 2300) + "lto\n";
  text += "gs deflin closepath stroke gr\n";
  const RenderResult r = render(document({text}), 1, 100);
  ASSERT_EQ(r.pages.size(), 1u);
  for (int i = 0; i < 80; ++i) {
    const int x = 200 + (i % 10) * 200;
    const int y = 200 + (i / 10) * 200;
    EXPECT_TRUE(ink_at(r.pages[0], x, y + 50)) << "the closing edge of square " << i;
    EXPECT_FALSE(ink_at(r.pages[0], x + 50, y + 50)) << "inside square " << i;
  }
  EXPECT_TRUE(ink_at(r.pages[0], 600, 2150)) << "the closing edge of the drop";
}

TEST_F(PreambleRender, RoundLineKeepsTheGapsOfItsDashes) {
  // Only the two ends of a round-ended line are round.
  const std::string text = "25 setlinewidth\n[44 20]0 setdash\n" + pt(1700, 1000) + "1 " +
                           pt(300, 1000) + "path\nrl\n";
  const RenderResult r = render(document({text}), 1, 100);
  ASSERT_EQ(r.pages.size(), 1u);
  int gaps = 0;
  for (int x = 320; x <= 1680; x += 3) gaps += !ink_at(r.pages[0], x, 1000, PageTurn::kPortrait, 0);
  EXPECT_GT(gaps, 20);
  EXPECT_TRUE(ink_at(r.pages[0], 290, 1000, PageTurn::kPortrait, 0));
  EXPECT_TRUE(ink_at(r.pages[0], 1710, 1000, PageTurn::kPortrait, 0));
}

// ---------------------------------------------------------------------------
// Arcs, ellipses, rounded rectangles, curves

TEST_F(PreambleRender, CircleAndEllipseFill) {
  const std::string text = "yaxsavem currentmatrix 150 150 " + pt(500, 800) +
                           "translate scale circle setmatrix\n" + "gs eofill gr\n" +
                           "yaxsavem currentmatrix 300 100 " + pt(1500, 800) +
                           "translate scale circle setmatrix\ngs eofill gr\n";
  const RenderResult r = render(document({text}), 1, 50);
  ASSERT_EQ(r.pages.size(), 1u);
  const RasterPage& p = r.pages[0];
  EXPECT_TRUE(ink_at(p, 500, 800));
  EXPECT_TRUE(ink_at(p, 500 + 130, 800));
  EXPECT_FALSE(ink_at(p, 500 + 120, 800 + 120));  // outside the circle, inside its box
  EXPECT_TRUE(ink_at(p, 1500 + 270, 800));
  EXPECT_FALSE(ink_at(p, 1500, 800 + 150));
  EXPECT_TRUE(ink_at(p, 1500, 800 + 80));
}

TEST_F(PreambleRender, CircleDoesNotFillAnArcLeftBehind) {
  // "gs stroke gr" keeps the stroked arc as the current path; the circle's
  // fill that follows must not take it in.
  const std::string text = pt(1500, 1500) + "600 600 0 90 false ellpie gs stroke gr\n" +
                           "yaxsavem currentmatrix 100 100 " + pt(500, 500) +
                           "translate scale circle setmatrix\ngs eofill gr\n";
  const RenderResult r = render(document({text}), 1, 50);
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_TRUE(ink_at(r.pages[0], 500, 500));
  EXPECT_FALSE(ink_at(r.pages[0], 1900, 1200));  // inside the arc's chord, not on it
}

TEST_F(PreambleRender, PieAndArc) {
  const std::string text =
      pt(800, 800) + "300 300 0 90 true ellpie\ngs gs eofill gr deflin closepath stroke gr\n" +
      "5 setlinewidth\n" + pt(1800, 800) + "300 150 90 270 false ellpie gs stroke gr\n" +
      pt(800, 1800) + "200 91 180 " + pt(800, 1800) + "np mto arc\ngs eofill gr\n";
  const RenderResult r = render(document({text}), 1, 50);
  ASSERT_EQ(r.pages.size(), 1u);
  const RasterPage& p = r.pages[0];
  // The pie from 0 to 90 degrees is the quarter up and to the right.
  EXPECT_TRUE(ink_at(p, 800 + 100, 800 - 100));
  EXPECT_FALSE(ink_at(p, 800 - 100, 800 + 100, PageTurn::kPortrait, 0));
  EXPECT_FALSE(ink_at(p, 800 + 100, 800 + 100, PageTurn::kPortrait, 0));
  // The elliptical arc from 90 to 270 is the left half: ink at its leftmost
  // point, none where the right half would be.
  EXPECT_TRUE(ink_at(p, 1800 - 300, 800));
  EXPECT_FALSE(ink_at(p, 1800 + 300, 800));
  EXPECT_FALSE(ink_at(p, 1800, 800));
  // The circular pie from 91 to 180: up and to the left.
  EXPECT_TRUE(ink_at(p, 800 - 80, 1800 - 80));
  EXPECT_FALSE(ink_at(p, 800 + 80, 1800 - 80, PageTurn::kPortrait, 0));
}

TEST_F(PreambleRender, ArrowArcHeadsOnlyWhereFlagged) {
  // Upper half circles from 0 to 180 degrees, radius 300: the ends lie at
  // the far left and right, where the arc runs vertically.
  auto arc = [](const char* flags, int x) {
    return std::string(flags) + " " + pt(x, 800) + "300 300 0 180 arrowarc\n";
  };
  const std::string text = "5 setlinewidth\n" + arc("true true", 600) + arc("false false", 1600);
  const RenderResult r = render(document({text}), 1, 100);
  ASSERT_EQ(r.pages.size(), 1u);
  const RasterPage& p = r.pages[0];
  // 30 units back from a tip the head is 10 units wide on each side, the
  // arc 2.5; there the arc lies 2 units inside its end point.
  auto head_at = [&](int x, int y) {
    return ink_at(p, x - 7, y, PageTurn::kPortrait, 0) &&
           ink_at(p, x + 7, y, PageTurn::kPortrait, 0);
  };
  EXPECT_TRUE(head_at(898, 770));  // start, at 0 degrees
  EXPECT_TRUE(head_at(302, 770));  // end, at 180 degrees
  EXPECT_FALSE(head_at(1898, 770));
  EXPECT_FALSE(head_at(1302, 770));
  EXPECT_TRUE(ink_at(p, 600, 500));  // the top of the arc
  EXPECT_TRUE(ink_at(p, 1600, 500));
}

TEST_F(PreambleRender, RoundArcEndsTheArc) {
  const std::string text = "31 setlinewidth\n" + pt(800, 800) +
                           "300 300 0 90 false ellpie gs stroke gr\n" + pt(800, 800) +
                           "300 300 0 90 false ellpie roundarc\n";
  const RenderResult r = render(document({text}), 1, 100);
  ASSERT_EQ(r.pages.size(), 1u);
  // The arc ends at the top (800, 500) running left: a round end reaches
  // beyond it.
  EXPECT_TRUE(ink_at(r.pages[0], 790, 500, PageTurn::kPortrait, 0));
  EXPECT_FALSE(ink_at(r.pages[0], 780, 487, PageTurn::kPortrait, 0));
}

TEST_F(PreambleRender, RoundedRectangleHasRoundCorners) {
  const std::string text = "5 setlinewidth\n" + pt(200, 700) + pt(800, 300) + "rbox stroke\n" +
                           rect(1200, 300, 1800, 700) + "stroke\n";
  const RenderResult r = render(document({text}), 1, 100);
  ASSERT_EQ(r.pages.size(), 1u);
  const RasterPage& p = r.pages[0];
  EXPECT_TRUE(ink_at(p, 500, 300));
  EXPECT_TRUE(ink_at(p, 200, 500));
  EXPECT_TRUE(ink_at(p, 800, 500));
  EXPECT_FALSE(ink_at(p, 201, 301, PageTurn::kPortrait, 0));
  EXPECT_FALSE(ink_at(p, 205, 305, PageTurn::kPortrait, 0));
  EXPECT_FALSE(ink_at(p, 799, 699, PageTurn::kPortrait, 0));
  EXPECT_TRUE(ink_at(p, 1201, 301, PageTurn::kPortrait, 0));  // a plain rectangle's corner
}

TEST_F(PreambleRender, RoundedRectangleFill) {
  const std::string text = pt(200, 700) + pt(800, 300) + "rbox gs eofill gr\n";
  const RenderResult r = render(document({text}), 1, 50);
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_GT(dark_fraction(r.pages[0], 300, 400, 700, 600), 0.99);
  EXPECT_FALSE(ink_at(r.pages[0], 203, 303, PageTurn::kPortrait, 0));
}

TEST_F(PreambleRender, BezierCurve) {
  // From (200, 1000) over control points (400, 600) and (800, 1400) to
  // (1000, 1000): at t = 1/2 the curve passes (600, 1000); the control
  // points themselves stay clear.
  const std::string text = "9 setlinewidth\nnp " + pt(200, 1000) + "mto\n" + pt(400, 600) +
                           pt(800, 1400) + pt(1000, 1000) + "cto\nstroke\n";
  const RenderResult r = render(document({text}), 1, 50);
  ASSERT_EQ(r.pages.size(), 1u);
  const RasterPage& p = r.pages[0];
  EXPECT_TRUE(ink_at(p, 600, 1000));
  // t = 1/4: (0.421875*200 + 0.421875*400 + 0.140625*800 + 0.015625*1000, ...)
  const double t = 0.25, u = 1 - t;
  const double bx = u * u * u * 200 + 3 * u * u * t * 400 + 3 * u * t * t * 800 + t * t * t * 1000;
  const double by =
      u * u * u * 1000 + 3 * u * u * t * 600 + 3 * u * t * t * 1400 + t * t * t * 1000;
  EXPECT_TRUE(ink_at(p, static_cast<int>(bx), static_cast<int>(by)));
  EXPECT_FALSE(ink_at(p, 400, 600));
  EXPECT_FALSE(ink_at(p, 800, 1400));
}

// ---------------------------------------------------------------------------
// Colours and clipping

TEST_F(PreambleRender, ColourTableHoldsTheSixteenColours) {
  const int expected[16][3] = {{255, 255, 255}, {0, 0, 0},     {255, 0, 0},   {0, 255, 0},
                               {0, 0, 255},     {0, 255, 255}, {255, 255, 0}, {255, 0, 255},
                               {128, 128, 128}, {0, 0, 0},     {128, 0, 0},   {0, 128, 0},
                               {0, 0, 128},     {0, 128, 128}, {128, 128, 0}, {128, 0, 128}};
  std::string text;
  for (int i = 0; i < 16; ++i) {
    const int x = 200 + (i % 4) * 500, y = 200 + (i / 4) * 500;
    text += std::to_string(i) + " sci\n" + rect(x, y, x + 300, y + 300) + "gs eofill gr\n";
  }
  const RenderResult r = render(document({text}), 1, 30, RasterKind::kRgb);
  ASSERT_EQ(r.pages.size(), 1u);
  for (int i = 0; i < 16; ++i) {
    const int x = 200 + (i % 4) * 500, y = 200 + (i / 4) * 500;
    const Rgb c = mean_colour(r.pages[0], x + 30, y + 30, x + 270, y + 270);
    EXPECT_NEAR(c.r, expected[i][0], 3) << "colour " << i;
    EXPECT_NEAR(c.g, expected[i][1], 3) << "colour " << i;
    EXPECT_NEAR(c.b, expected[i][2], 3) << "colour " << i;
  }
}

TEST_F(PreambleRender, RedefinedColourEntry) {
  const std::string text =
      "colmap 3 [1 0 .7 ] put\n3 sci\n" + rect(200, 200, 600, 600) + "gs eofill gr\n";
  const RenderResult r = render(document({text}), 1, 30, RasterKind::kRgb);
  ASSERT_EQ(r.pages.size(), 1u);
  const Rgb c = mean_colour(r.pages[0], 250, 250, 550, 550);
  EXPECT_GT(c.r, 250);
  EXPECT_LT(c.g, 5);
  EXPECT_NEAR(c.b, 178, 4);
}

TEST_F(PreambleRender, ClipCutsAFillAndGresetRemovesIt) {
  const std::string clip = "greset " + pt(100, 100) + pt(500, 100) + pt(500, 400) + pt(100, 400) +
                           "np mto lto lto lto clip np\n";
  const std::string text = clip + rect(0, 0, 1000, 1000) + "gs eofill gr\n" + "greset " +
                           rect(0, 1500, 1000, 2500) + "gs eofill gr\n";
  const RenderResult r = render(document({text}), 1, 50);
  ASSERT_EQ(r.pages.size(), 1u);
  const RasterPage& p = r.pages[0];
  EXPECT_GT(dark_fraction(p, 120, 120, 480, 380), 0.99);
  EXPECT_DOUBLE_EQ(dark_fraction(p, 550, 0, 1000, 1000), 0.0);
  EXPECT_DOUBLE_EQ(dark_fraction(p, 0, 450, 1000, 1000), 0.0);
  // After greset without a new clip the whole fill shows.
  EXPECT_GT(dark_fraction(p, 20, 1520, 980, 2480), 0.99);
}

TEST_F(PreambleRender, SecondClipReplacesTheFirst) {
  const std::string text =
      "greset " + pt(100, 100) + pt(500, 100) + pt(500, 400) + pt(100, 400) +
      "np mto lto lto lto clip np\n" + "greset " + pt(600, 100) + pt(900, 100) + pt(900, 400) +
      pt(600, 400) + "np mto lto lto lto clip np\n" + rect(0, 0, 1000, 1000) + "gs eofill gr\n";
  const RenderResult r = render(document({text}), 1, 50);
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_DOUBLE_EQ(dark_fraction(r.pages[0], 100, 100, 500, 400), 0.0);
  EXPECT_GT(dark_fraction(r.pages[0], 620, 120, 880, 380), 0.99);
}

TEST_F(PreambleRender, GresetKeepsLineWidthAndDash) {
  // The driver does not send its line state again after greset.
  const std::string text = "31 setlinewidth\n[44 20]0 setdash\ngreset 1 sci\n" + pt(300, 1000) +
                           "1 " + pt(300, 400) + "path\nstroke\n";
  const RenderResult r = render(document({text}), 1, 100);
  ASSERT_EQ(r.pages.size(), 1u);
  int gaps = 0;
  for (int y = 420; y <= 980; y += 3) gaps += !ink_at(r.pages[0], 300, y, PageTurn::kPortrait, 0);
  EXPECT_TRUE(ink_at(r.pages[0], 312, 420, PageTurn::kPortrait, 0));
  EXPECT_GT(gaps, 10);
}

// ---------------------------------------------------------------------------
// An included document (the file inclusion escape): the host page's
// "svobj restore gr gs /svobj save def", the clip and placement lines, then
// the file with its calls of YAXMATINI and YAXINIDOC redirected and its
// showpage blanked, then the page's level renewed.

std::string included(const std::string& file) {
  std::string out = file;
  for (const char* from : {"YAXMATINI", "YAXINIDOC"}) {
    std::size_t at = 0;
    while ((at = out.find(from, at)) != std::string::npos) {
      if (at > 0 && out[at - 1] == '/') {
        at += 9;
        continue;
      }
      out.replace(at + 6, 3, "SUB");
      at += 9;
    }
  }
  std::size_t at = 0;
  while ((at = out.find("showpage", at)) != std::string::npos) {
    const bool own_word = (at == 0 || static_cast<unsigned char>(out[at - 1]) <= 0x20) &&
                          (at + 8 >= out.size() || static_cast<unsigned char>(out[at + 8]) <= 0x20);
    if (own_word) out.replace(at, 8, "        ");
    at += 8;
  }
  return out;
}

std::string place_included(const std::string& file) {
  // Placed into the rectangle (1000, 1000)-(1599, 1399) of a letter page,
  // from its bounding box 0 0 611 791.
  return driver_text("svobj restore gr gs /svobj save def\n" + pt(1000, 1000) + pt(1000, 1399) +
                     pt(1599, 1399) + pt(1599, 1000) + "np mto lto lto lto clip np\n" +
                     pt(1000, 1399) + "translate 300 72 div dup scale\n" +
                     "600 300 div 612 72 div div 400 300 div 792 72 div div scale\n" +
                     "0 0 translate\n%%BeginFile: INNER.PS\n") +
         file + driver_text("\n%%EndFile\nsvobj restore gr gs /svobj save def\n");
}

TEST_F(PreambleRender, IncludedDocumentDrawsInsideItsRectangle) {
  // The inner document fills the whole of its letter page.
  const std::string inner = document({rect(0, 0, 2549, 3299) + "gs eofill gr\n"});
  for (bool with_preamble : {true, false}) {
    std::string file = included(inner);
    if (!with_preamble) {
      // A document written without its preamble finds the host's.
      const std::size_t from = file.find("%%EndComments");
      const std::size_t to = file.find("gsave\r\n");
      file.erase(from + 15, to - from - 15);
    }
    const std::string outer =
        prolog(kLetter) + driver_text(rect(100, 100, 300, 300) + "gs eofill gr\n") +
        place_included(file) +
        driver_text(rect(100, 2000, 300, 2200) + "gs eofill gr\n" + kPageEnd + trailer(1));
    const RenderResult r = render(outer, 1, 50);
    ASSERT_EQ(r.pages.size(), 1u) << with_preamble;
    const RasterPage& p = r.pages[0];
    EXPECT_GT(dark_fraction(p, 1020, 1020, 1580, 1380), 0.99) << with_preamble;
    EXPECT_DOUBLE_EQ(dark_fraction(p, 1000, 1450, 1600, 1900), 0.0) << with_preamble;
    EXPECT_DOUBLE_EQ(dark_fraction(p, 1650, 1000, 2400, 1400), 0.0) << with_preamble;
    // The page's own drawing before and after the file.
    EXPECT_TRUE(ink_at(p, 200, 200)) << with_preamble;
    EXPECT_TRUE(ink_at(p, 200, 2100)) << with_preamble;
  }
}

}  // namespace
}  // namespace psdrv::test
