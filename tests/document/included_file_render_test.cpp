// Included files printed by Ghostscript with the shipped preamble: drawings
// of cairo and of Ghostscript's eps2write fill the rectangle they are placed
// into, stretched or with their proportions kept, are clipped to it, and the
// page draws as before after them; a document of this driver draws inside its
// rectangle of another one.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "document/eps_fixtures.h"
#include "support/printed_document_fixture.h"
#include "support/render.h"

namespace psdrv::test {
namespace {

constexpr std::int16_t kEscInclude = 30;

struct Target {
  int x0, y0, x1, y1;  // device units, upper left and lower right corner
};

// The drawing's box is 0 0 200 100, so it is placed as 201 x 101 points.
constexpr double kBoxWidth = kDrawingWidth + 1;
constexpr double kBoxHeight = kDrawingHeight + 1;

// A point of the drawing (points from its upper left corner) where a
// stretched placement into target puts it.
Pixel placed(const Target& t, double x, double y) {
  const double width = t.x1 - t.x0 + 1;
  const double height = t.y1 - t.y0 + 1;
  return {t.x0 + static_cast<int>(x * width / kBoxWidth),
          t.y1 - static_cast<int>((kDrawingHeight - y) * height / kBoxHeight)};
}

std::vector<std::int16_t> include_words(const std::string& name, std::int16_t keep) {
  std::vector<std::int16_t> words = {1, keep, 0};
  for (char c : name) words.push_back(static_cast<std::int16_t>(c));
  return words;
}

class PrintedInclusion : public PrintedDocumentTest {
 protected:
  void open_page(PageTurn turn) {
    turn_ = turn;
    open_workstation();
    if (turn == PageTurn::kLandscape) call(5, {1}, 27);
    solid_black_fills();
  }
  void solid_black_fills() {
    call(23, {1});
    call(25, {1});
  }
  void include(const std::string& name, const Target& t, std::int16_t keep = 0) {
    call_with_points(5, include_words(name, keep),
                     {static_cast<std::int16_t>(t.x0), static_cast<std::int16_t>(t.y0),
                      static_cast<std::int16_t>(t.x1), static_cast<std::int16_t>(t.y1)},
                     kEscInclude);
  }
  // Shows the page, closes the document and prints it: one page, no error.
  RasterPage print(int dpi = 30) {
    call(4);
    call(5, {}, 20);
    call(2);
    RenderOptions options;
    options.dpi = dpi;
    options.level1_operands = level1_operands_;
    const RenderResult r = render_postscript_file(document_path(), options);
    EXPECT_TRUE(r.ok) << r.log;
    EXPECT_EQ(r.pages.size(), 1U) << r.log;
    if (r.pages.empty()) return RasterPage(1, 1, dpi, RasterKind::kGrey, {255});
    return r.pages[0];
  }
  bool ink(const RasterPage& page, Pixel p) const { return ink_at(page, p.x, p.y, turn_); }
  bool ink(const RasterPage& page, int x, int y) const { return ink_at(page, x, y, turn_); }
  double dark(const RasterPage& page, int x0, int y0, int x1, int y1) const {
    return dark_fraction(page, x0, y0, x1, y1, turn_);
  }
  // Ink inside the target's edges, none in a band just outside them.
  void expect_filled_exactly(const RasterPage& page, const Target& t) const {
    constexpr int kInset = 25;
    constexpr int kGap = 30;
    constexpr int kBand = 60;
    EXPECT_TRUE(ink(page, t.x1 - kInset, t.y0 + kInset)) << "upper right";
    EXPECT_TRUE(ink(page, t.x1 - kInset, t.y1 - kInset)) << "lower right";
    EXPECT_TRUE(ink(page, t.x0 + kInset, t.y1 - kInset)) << "lower left";
    EXPECT_EQ(dark(page, t.x0 - kBand, t.y0 - kGap - kBand, t.x1 + kBand, t.y0 - kGap), 0.0) << "above";
    EXPECT_EQ(dark(page, t.x0 - kBand, t.y1 + kGap, t.x1 + kBand, t.y1 + kGap + kBand), 0.0) << "below";
    EXPECT_EQ(dark(page, t.x0 - kGap - kBand, t.y0, t.x0 - kGap, t.y1), 0.0) << "left";
    EXPECT_EQ(dark(page, t.x1 + kGap, t.y0, t.x1 + kGap + kBand, t.y1), 0.0) << "right";
  }

  bool level1_operands_ = true;

 private:
  PageTurn turn_ = PageTurn::kPortrait;
};

class PrintedEps : public PrintedInclusion,
                   public ::testing::WithParamInterface<std::tuple<EpsProducer, PageTurn>> {
 protected:
  // eps2write's own code needs more than a Level 1 printer's 500 operands;
  // what the driver writes around a drawing is held to them by the other
  // cases.
  void SetUp() override {
    PrintedInclusion::SetUp();
    level1_operands_ = std::get<0>(GetParam()) != EpsProducer::kEps2write;
  }
  // The producer's drawing as C:\PIC.EPS; "" or why it could not be made.
  std::string make_picture() { return make_eps(std::get<0>(GetParam()), root / "PIC.EPS"); }
  PageTurn turn() const { return std::get<1>(GetParam()); }
};

const std::string kPicture = "C:\\PIC.EPS";
const Target kStretched = {300, 300, 1199, 899};
const Target kKept = {1400, 300, 2299, 1199};
// kKept's square with the drawing's proportions: 452 device units high,
// centred from y 524 to 975.
const Target kKeptDrawing = {1400, 524, 2299, 975};

TEST_P(PrintedEps, FillsItsRectangleStretchedOrWithProportionsKeptWithoutAnyClipSet) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  const std::string why = make_picture();
  if (!why.empty()) GTEST_SKIP() << why;
  open_page(turn());
  include(kPicture, kStretched);
  include(kPicture, kKept, 1);
  const RasterPage page = print();

  expect_filled_exactly(page, kStretched);
  const double hole_x = (kHoleLeft + kHoleRight) / 2;
  const double hole_y = (kHoleTop + kHoleBottom) / 2;
  EXPECT_FALSE(ink(page, placed(kStretched, hole_x, hole_y))) << "the hole stands at the upper left";
  EXPECT_TRUE(ink(page, placed(kStretched, kDrawingWidth - hole_x, hole_y))) << "not mirrored";
  EXPECT_TRUE(ink(page, placed(kStretched, hole_x, kDrawingHeight - hole_y))) << "not upside down";

  expect_filled_exactly(page, kKeptDrawing);
  EXPECT_FALSE(ink(page, placed(kKeptDrawing, hole_x, hole_y)));
  EXPECT_TRUE(ink(page, placed(kKeptDrawing, kDrawingWidth - hole_x, hole_y)));
  EXPECT_EQ(dark(page, kKept.x0, kKept.y0, kKept.x1, kKeptDrawing.y0 - 30), 0.0) << "centred: paper above";
  EXPECT_EQ(dark(page, kKept.x0, kKeptDrawing.y1 + 30, kKept.x1, kKept.y1), 0.0) << "and below";
  EXPECT_EQ(dark(page, 0, 1300, 2549, 2549), 0.0) << "nothing anywhere else";
}

TEST_P(PrintedEps, IsClippedToItsRectangle) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  const std::string why = make_picture();
  if (!why.empty()) GTEST_SKIP() << why;
  // The box claims the middle of the drawing only: the black around it
  // reaches far past the rectangle, and the clip must cut it off.
  write_binary(root / "PIC.EPS", with_bounding_box(read_binary(root / "PIC.EPS"), "50 25 150 75"));
  open_page(turn());
  const Target target = {600, 1300, 1499, 1899};
  include(kPicture, target);
  const RasterPage page = print();
  expect_filled_exactly(page, target);
  EXPECT_EQ(dark(page, 0, 0, 2549, 1150), 0.0);
  EXPECT_EQ(dark(page, 0, 2050, 2549, 2549), 0.0);
}

TEST_P(PrintedEps, ThePageDrawsAsBeforeAfterIt) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  const std::string why = make_picture();
  if (!why.empty()) GTEST_SKIP() << why;
  open_page(turn());
  call_with_points(129, {1}, {200, 200, 2349, 2349});
  call(15, {5});  // dashed: 32 units on, 32 off
  call_with_points(16, {}, {5, 0});
  include(kPicture, kStretched);
  call_with_points(6, {}, {400, 1800, 2000, 1800});
  call_with_points(114, {}, {2000, 2100, 2500, 2500});
  const RasterPage page = print(100);

  EXPECT_TRUE(ink(page, placed(kStretched, 100, 50)));
  int inked = 0;
  int probes = 0;
  for (int x = 500; x < 1900; x += 4, ++probes) inked += ink_at(page, x, 1800, turn(), 0) ? 1 : 0;
  EXPECT_GT(inked, probes / 4) << "the line is drawn";
  EXPECT_LT(inked, probes * 3 / 4) << "and stays dashed";

  EXPECT_TRUE(ink(page, 2200, 2250));
  EXPECT_FALSE(ink(page, 2420, 2250)) << "the clip set before the file still clips";
  EXPECT_FALSE(ink(page, 2200, 2420));
}

INSTANTIATE_TEST_SUITE_P(Producers, PrintedEps,
                         ::testing::Combine(::testing::Values(EpsProducer::kCairo, EpsProducer::kEps2write),
                                            ::testing::Values(PageTurn::kPortrait, PageTurn::kLandscape)),
                         [](const auto& param_info) {
                           return std::string(producer_name(std::get<0>(param_info.param))) +
                                  (std::get<1>(param_info.param) == PageTurn::kPortrait ? "Portrait"
                                                                                        : "Landscape");
                         });

// What a page drawn by the driver's preamble looks like when its upper left
// quarter was filled and it was placed into target stretched, with the
// including page's own squares before and after it.
void expect_quarter_placed(const RasterPage& page, PageTurn turn, const Target& target) {
  const int mid_x = (target.x0 + target.x1) / 2;
  const int mid_y = (target.y0 + target.y1) / 2;
  EXPECT_TRUE(ink_at(page, 200, 200, turn)) << "the page's own drawing before";
  EXPECT_TRUE(ink_at(page, 400, 2950, turn)) << "and after";
  EXPECT_TRUE(ink_at(page, (target.x0 + mid_x) / 2, (target.y0 + mid_y) / 2, turn)) << "the quarter";
  EXPECT_TRUE(ink_at(page, target.x0 + 20, target.y0 + 20, turn));
  EXPECT_TRUE(ink_at(page, mid_x - 20, mid_y - 20, turn));
  EXPECT_EQ(dark_fraction(page, mid_x + 30, target.y0, target.x1, target.y1, turn), 0.0)
      << "the rest of the placed page is paper";
  EXPECT_EQ(dark_fraction(page, target.x0, mid_y + 30, target.x1, target.y1, turn), 0.0);
  EXPECT_EQ(dark_fraction(page, 700, 700, target.x0 - 50, 2600, turn), 0.0)
      << "nothing of it outside the rectangle";
  EXPECT_EQ(dark_fraction(page, 700, 700, 2400, target.y0 - 50, turn), 0.0);
}

const Target kPageTarget = {1000, 1000, 1999, 2299};

TEST_F(PrintedInclusion, ADocumentOfThisDriverDrawsInsideItsRectangleOfAnother) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  // The inner document: its upper left quarter filled, one page shown.
  open_workstation(open_words(0, "C:\\INNER.PS"));
  solid_black_fills();
  call_with_points(114, {}, {0, 0, 1274, 1649});
  call(4);
  call(5, {}, 20);
  call(2);

  open_page(PageTurn::kPortrait);
  call_with_points(114, {}, {100, 100, 300, 300});
  include("C:\\INNER.PS", kPageTarget);
  call_with_points(114, {}, {200, 2800, 600, 3100});
  const RasterPage page = print();
  // Read after the close: before it the end of the copy may still wait in
  // the output buffer.
  const std::string text = document();
  EXPECT_NE(text.find("/letter YAXINISUB yaxinit"), std::string::npos) << "its page set-up is redirected";
  EXPECT_NE(text.find("false YAXMATSUB"), std::string::npos);
  expect_quarter_placed(page, PageTurn::kPortrait, kPageTarget);
}

TEST_F(PrintedInclusion, AFileCallingTheEarlierSetUpNamesDrawsInsideItsRectangle) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  // Written for the preamble held by the printer: no preamble of its own,
  // the set-up calls under their earlier names, the page's "gs" closed at
  // its end.
  write_binary(root / "QZ.PS",
               "%!PS-Adobe-2.0\n%%BoundingBox: 0 0 611 791\n"
               "684 864 0 1 /letter QZ_INIDOC yaxinit\n"
               "1 2549 2550 3300 false QZ_MATINI\n"
               "newpath 0 3300 moveto 1275 3300 lineto 1275 1650 lineto 0 1650 lineto closepath fill\n"
               "gr\nshowpage\n");
  open_page(PageTurn::kPortrait);
  call_with_points(114, {}, {100, 100, 300, 300});
  include("C:\\QZ.PS", kPageTarget);
  call_with_points(114, {}, {200, 2800, 600, 3100});
  expect_quarter_placed(print(), PageTurn::kPortrait, kPageTarget);
}

// A small drawing of a box 0 0 100 100 whose own code comes after its head.
std::string box_file(const std::string& code) {
  return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n" + code;
}

std::vector<std::int16_t> codes_of(const std::string& s) {
  std::vector<std::int16_t> codes;
  for (char c : s) codes.push_back(static_cast<std::int16_t>(c));
  return codes;
}

// Alpha text lines of the page: 50 units apart, the first baseline 49 units
// below the top edge, capitals of Courier at 12 points 28 units high and 30
// wide.
class PrintedInclusionAndAlphaText : public PrintedInclusion {
 protected:
  void alpha(const std::vector<std::int16_t>& codes) { call_with_points(5, codes, {}, 25); }
  void alpha_line(const std::string& s) {
    std::vector<std::int16_t> codes = codes_of(s);
    codes.push_back(13);
    codes.push_back(10);
    alpha(codes);
  }
  static int baseline(int line) { return 49 + 50 * line; }
  // Ink on alpha line i within its first four characters.
  static bool ink_on_line(const RasterPage& page, int i) {
    return dark_fraction(page, 5, baseline(i) - 24, 115, baseline(i) - 4) > 0.05;
  }
};

// Neither an included document of this driver (whose preamble defines
// yaxdict, ah and av for itself) nor a drawing that defines ah and av moves
// the page's alpha text: each next line prints right under the one before.
TEST_F(PrintedInclusionAndAlphaText, AnIncludedFileCannotMoveThePagesAlphaText) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  open_workstation(open_words(0, "C:\\INNER.PS"));
  for (int i = 0; i < 10; ++i) alpha_line("IIII");
  call(5, {12}, 25);
  call(2);
  write_binary(root / "AHAV.EPS", box_file("/ah 1500 def /av 100 def\n"));

  open_page(PageTurn::kPortrait);
  const Target inner = {1300, 1500, 2299, 2799};
  alpha_line("AAAA");
  include("C:\\INNER.PS", inner);
  alpha_line("BBBB");
  include("C:\\AHAV.EPS", {1300, 600, 1399, 699});
  alpha_line("CCCC");
  const RasterPage page = print(100);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(ink_on_line(page, i)) << "line " << i;
  EXPECT_EQ(dark_fraction(page, 0, baseline(3) - 30, 1250, 3299), 0.0) << "no line anywhere else";
  EXPECT_EQ(dark_fraction(page, 130, 0, 1250, baseline(3)), 0.0);
  EXPECT_GT(dark_fraction(page, inner.x0, inner.y0, inner.x1, inner.y1), 0.0) << "the inner page's text";
}

// After escape 21 and with superscript on, an included file moves with the
// page's origin as a bar does, and the host's clip stays where it is.
TEST_F(PrintedInclusionAndAlphaText, AnIncludedFileMovesWithThePagesOrigin) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  write_binary(root / "BOX.EPS", box_file("0 0 moveto 101 0 lineto 101 101 lineto 0 101 lineto closepath fill\n"));
  open_page(PageTurn::kPortrait);
  call_with_points(129, {1}, {0, 0, 2549, 1600});
  call_with_points(5, {}, {0, 100, 0, 349}, 21);  // five lines: 250 units down
  alpha({18, '6'});                                // superscript: 20 up
  include("C:\\BOX.EPS", {300, 1000, 699, 1399});
  call_with_points(114, {}, {800, 1000, 1199, 1399});
  const RasterPage page = print(100);
  for (int x : {500, 1000}) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(ink(page, x, 1240)) << "230 units lower";
    EXPECT_FALSE(ink(page, x, 1215));
    EXPECT_TRUE(ink(page, x, 1590));
    EXPECT_FALSE(ink(page, x, 1615)) << "cut by the host's clip";
  }
}

// A file that leaves objects on the operand stack and a dictionary begun:
// the page goes on after it, 200 times over, and the file's definitions
// land in a dictionary of its own, not in yaxdict.
TEST_F(PrintedInclusion, WhatAFileLeavesOnTheStacksIsClearedAfterIt) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  write_binary(root / "LEFT.EPS",
               box_file("currentdict yaxdict eq { 0 0 moveto 100 0 lineto 100 100 lineto fill } if\n"
                        "/yaxoption 7 def\n"
                        "(a string) [1 2 3] 5 dict 1 2 3 10 dict begin /x 1 def\n"));
  open_page(PageTurn::kPortrait);
  for (int i = 0; i < 200; ++i) include("C:\\LEFT.EPS", {300, 300, 399, 399});
  call_with_points(114, {}, {800, 800, 1199, 1199});
  const RasterPage page = print();
  EXPECT_EQ(dark_fraction(page, 250, 250, 450, 450), 0.0) << "the file drew in a dictionary of its own";
  EXPECT_GT(dark_fraction(page, 820, 820, 1180, 1180), 0.99) << "the page goes on after the files";
  EXPECT_NE(document().find("yaxfileend"), std::string::npos);
}

// A file that ends more dictionaries than it began: its extra ends do
// nothing, so it goes on drawing, and the page goes on after it, whether
// it ends one more (its own dictionary) or more than the page has.
TEST_F(PrintedInclusion, AFileThatEndsMoreDictionariesThanItBeganCannotEndThePages) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  const char* const ends[] = {
      "end\n",                                   // one more: its own dictionary
      "end end\n",                               // and yaxdict below it
      "5 dict begin end end end end end end\n",  // more than the page has, after one of its own
  };
  open_page(PageTurn::kPortrait);
  for (int i = 0; i < 3; ++i) {
    const std::string name = "ENDS" + std::to_string(i) + ".EPS";
    write_binary(root / name,
                 box_file(std::string(ends[i]) + "0 0 moveto 100 0 lineto 100 100 lineto 0 100 lineto fill\n"));
    include("C:\\" + name, {300, 300 + 200 * i, 399, 399 + 200 * i});
  }
  call_with_points(114, {}, {800, 800, 1199, 1199});
  const RasterPage page = print();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(ends[i]);
    EXPECT_GT(dark_fraction(page, 320, 320 + 200 * i, 380, 380 + 200 * i), 0.99)
        << "the file draws after its ends";
  }
  EXPECT_GT(dark_fraction(page, 820, 820, 1180, 1180), 0.99) << "the page goes on after them";
}

// A file that reaches the operators that end, copy or wipe the page, or
// end the job, by a name the driver's filter of its words cannot see (a
// load, a procedure of its own, a page device of its own): the page stays
// one page, with what was drawn before the files, what each drew and what
// came after them.
TEST_F(PrintedInclusion, AFileCannotEndWipeOrResizeThePageByName) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  const std::string square = "0 0 moveto 100 0 lineto 100 100 lineto 0 100 lineto fill\n";
  const std::string drawings[] = {
      square + "/sp /showpage load def sp\n",
      square + "/cp /copypage load def cp\n",
      "/ep /erasepage load def ep\n" + square,
      "<< /PageSize [200 200] >> setpagedevice\n" + square,
      square + "/q /quit load def q\n",
  };
  open_page(PageTurn::kPortrait);
  call_with_points(114, {}, {100, 100, 199, 199});
  for (std::size_t i = 0; i < std::size(drawings); ++i) {
    const std::string name = "OPS" + std::to_string(i) + ".EPS";
    write_binary(root / name, box_file(drawings[i]));
    const int y = static_cast<int>(300 + 200 * i);
    include("C:\\" + name, {300, y, 399, y + 99});
  }
  call_with_points(114, {}, {800, 800, 1199, 1199});
  const RasterPage page = print();
  EXPECT_GT(dark_fraction(page, 120, 120, 180, 180), 0.99) << "what was drawn before the files";
  for (std::size_t i = 0; i < std::size(drawings); ++i) {
    SCOPED_TRACE(drawings[i]);
    const int y = static_cast<int>(320 + 200 * i);
    EXPECT_GT(dark_fraction(page, 320, y, 380, y + 60), 0.99) << "what the file drew";
  }
  EXPECT_GT(dark_fraction(page, 820, 820, 1180, 1180), 0.99) << "the page goes on after them";
}

class PrintedInitclip : public PrintedInclusion, public ::testing::WithParamInterface<PageTurn> {};

// An initclip while a file runs goes back to the rectangle the file was
// placed in: an included document's escape 21, and a drawing's own initclip
// in the middle of a path, whose fill reaches past its box.
TEST_P(PrintedInitclip, AnInitclipInsideAFileReachesNoFurtherThanItsRectangle) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  open_workstation(open_words(0, "C:\\INNER.PS"));
  solid_black_fills();
  call_with_points(5, {}, {0, 100, 0, 349}, 21);
  call_with_points(114, {}, {0, 0, 2549, 3299});
  call(4);
  call(5, {}, 20);
  call(2);
  write_binary(root / "WIDE.EPS", box_file("newpath 0 0 moveto 300 0 lineto 300 300 lineto 0 300 lineto "
                                           "closepath initclip fill\n"));
  open_page(GetParam());
  const Target inner = {400, 400, 1199, 1299};
  include("C:\\INNER.PS", inner);
  const Target wide = {1500, 500, 1899, 899};
  include("C:\\WIDE.EPS", wide);
  const RasterPage page = print();
  EXPECT_GT(dark(page, inner.x0 + 30, inner.y0 + 150, inner.x1 - 30, inner.y1 - 30), 0.99);
  EXPECT_EQ(dark(page, inner.x0, inner.y1 + 30, inner.x1, inner.y1 + 400), 0.0) << "below the rectangle";
  EXPECT_GT(dark(page, wide.x0 + 30, wide.y0 + 30, wide.x1 - 30, wide.y1 - 30), 0.99) << "the path was kept";
  EXPECT_EQ(dark(page, wide.x1 + 30, wide.y0 - 800, wide.x1 + 1200, wide.y1), 0.0) << "right of it";
  EXPECT_EQ(dark(page, wide.x0, 0, wide.x1 + 1200, wide.y0 - 30), 0.0) << "above it";
}

INSTANTIATE_TEST_SUITE_P(Pages, PrintedInitclip, ::testing::Values(PageTurn::kPortrait, PageTurn::kLandscape),
                         [](const ::testing::TestParamInfo<PageTurn>& param_info) {
                           return param_info.param == PageTurn::kPortrait ? std::string("Portrait")
                                                                          : std::string("Landscape");
                         });

}  // namespace
}  // namespace psdrv::test
