// Images that the driver wrote, printed by Ghostscript at 300 dpi with the
// shipped preamble, where one device unit is one pixel: a bitmap placed 1:1
// comes out pixel for pixel, grey images with their levels, a fitted image
// where image_fit puts it, and the page is no longer clipped afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/driver_state.h"
#include "raster/image_fixture.h"
#include "support/printed_document_fixture.h"
#include "support/render.h"

namespace psdrv::test {
namespace {

using encoder::ImageFileWriter;
using encoder::PlanePicture;

constexpr int kFullResolution = 300;

// The file has a replication record, a pattern run and a bit string.
bool has_run_kinds(const std::vector<std::uint8_t>& file) {
  bool record = false;
  bool pattern = false;
  bool bits = false;
  for (std::size_t i = 16; i + 3 < file.size(); ++i) {
    if (file[i] == 0 && file[i + 1] == 0 && file[i + 2] == 0xFF) record = true;
    if (file[i] == 0 && file[i + 1] != 0) pattern = true;
    if (file[i] == 0x80) bits = true;
  }
  return record && pattern && bits;
}

class PrintedImage : public PrintedDocumentTest {
 protected:
  void SetUp() override { open_workstation(); }

  // Writes the image file into drive C and places it.
  void place(const std::vector<std::uint8_t>& bytes, const Rectangle& r, const ImageOptions& options = {},
             const char* name = "PIC.IMG") {
    std::ofstream out(root / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    call_with_points(kEscape, image_words(options, std::string("C:\\") + name), rectangle_points(r),
                     kBitImage);
  }
  // The bitmap at (x0, y0), 1:1, as a host places it: in a rectangle of
  // its own size, whole multiples in both directions.
  void place_one_to_one(const PlanePicture& picture, int x0, int y0) {
    const auto bytes = encoder::encode_picture(picture);
    EXPECT_TRUE(has_run_kinds(bytes));
    const Rectangle r = {static_cast<std::int16_t>(x0), static_cast<std::int16_t>(y0),
                         static_cast<std::int16_t>(x0 + picture.width() - 1),
                         static_cast<std::int16_t>(y0 + picture.height() - 1)};
    place(bytes, r, {0, 1, 1, 0, 0});
    EXPECT_EQ(state.place_left, x0);
    EXPECT_EQ(state.place_top, y0);
    EXPECT_EQ(state.place_right, x0 + picture.width() - 1);
    EXPECT_EQ(state.place_bottom, y0 + picture.height() - 1);
  }
  // Shows the page, closes the document and prints it.
  RasterPage print(int dpi = kFullResolution) {
    call(4);
    call(kEscape, {}, 20);
    call(2);
    RenderOptions options;
    options.dpi = dpi;
    const RenderResult r = render_postscript_file(document_path(), options);
    EXPECT_TRUE(r.ok) << r.log;
    EXPECT_EQ(r.pages.size(), 1U) << r.log;
    if (r.pages.empty()) return RasterPage(1, 1, dpi, RasterKind::kGrey, {255});
    return r.pages[0];
  }
};

// Not symmetrical in either direction: solid rows, rows of a repeated
// pattern (several in a row, so a replication record), and rows of bit
// strings with an F and a diagonal.
PlanePicture known_bitmap() {
  const int width = 72;
  PlanePicture p(width, 48, 1);
  for (int x = 0; x < width; ++x) {
    p.set_bit(0, x, 0, true);
    p.set_bit(0, x, 1, true);
  }
  for (int y = 3; y < 9; ++y) {
    for (int x = 0; x < width; ++x) p.set_bit(0, x, y, (x % 8) < 3);
  }
  for (int y = 12; y < 46; ++y) {
    p.set_bit(0, y - 10, y, true);        // the diagonal
    p.set_bit(0, 40, y, true);            // the F's stem
    p.set_bit(0, 41, y, true);
    if (y < 14 || (y >= 26 && y < 28)) {  // its two bars, the upper one longer
      for (int x = 42; x < (y < 14 ? 64 : 56); ++x) p.set_bit(0, x, y, true);
    }
  }
  p.set_bit(0, width - 1, 47, true);  // the last pixel of all
  return p;
}

void expect_pixel_for_pixel(const RasterPage& page, const PlanePicture& picture, int x0, int y0) {
  int wrong = 0;
  for (int y = -2; y < picture.height() + 2; ++y) {
    for (int x = -2; x < picture.width() + 2; ++x) {
      const bool inside = x >= 0 && y >= 0 && x < picture.width() && y < picture.height();
      const bool black = inside && picture.bit(0, x, y);
      const std::uint8_t grey = page.grey(x0 + x, y0 + y);
      if ((grey < 128) != black) {
        if (++wrong <= 10) ADD_FAILURE() << "pixel " << x << ", " << y << " is " << int{grey};
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(PrintedImage, FastFormPlacesABitmapPixelForPixel) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  const PlanePicture picture = known_bitmap();
  place_one_to_one(picture, 401, 603);
  expect_pixel_for_pixel(print(), picture, 401, 603);
}

TEST_F(PrintedImage, CompactFormPlacesABitmapPixelForPixel) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  state.image_compact = 1;
  const PlanePicture picture = known_bitmap();
  place_one_to_one(picture, 1203, 1500);
  expect_pixel_for_pixel(print(), picture, 1203, 1500);
}

PlanePicture black_picture(int width, int height) {
  PlanePicture p(width, height, 1);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) p.set_bit(0, x, y, true);
  }
  return p;
}

// Bands 24 units wide and 30 high, placed 1:1: every level up to 4 planes,
// eight levels from black to white above.
std::vector<unsigned> band_levels(int planes) {
  const unsigned top = (1u << planes) - 1;
  std::vector<unsigned> levels;
  const unsigned count = planes <= 4 ? top + 1 : 8;
  for (unsigned i = 0; i < count; ++i) levels.push_back(i * top / (count - 1));
  return levels;
}

PlanePicture grey_bands(int planes) {
  const std::vector<unsigned> levels = band_levels(planes);
  PlanePicture p(24 * static_cast<int>(levels.size()), 30, planes);
  for (int y = 0; y < p.height(); ++y) {
    for (int x = 0; x < p.width(); ++x) p.set_grey(x, y, levels[static_cast<std::size_t>(x / 24)]);
  }
  return p;
}

// Grey images of every plane count: each level as light as its share of the
// range, the lightest white paper and the darkest black.
TEST_F(PrintedImage, GreyImagesPrintTheirLevels) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  const auto top_of = [](int planes) { return 300 + 60 * (planes - 2); };
  for (int planes = 2; planes <= 8; ++planes) {
    const PlanePicture p = grey_bands(planes);
    const std::string name = "GREY" + std::to_string(planes) + ".IMG";
    place(encoder::encode_picture(p),
          {200, static_cast<std::int16_t>(top_of(planes)), static_cast<std::int16_t>(200 + p.width() - 1),
           static_cast<std::int16_t>(top_of(planes) + p.height() - 1)},
          {0, 1, 1, 0, 0}, name.c_str());
  }
  const RasterPage page = print();
  for (int planes = 2; planes <= 8; ++planes) {
    const std::vector<unsigned> levels = band_levels(planes);
    const int top = top_of(planes);
    for (std::size_t band = 0; band < levels.size(); ++band) {
      SCOPED_TRACE(testing::Message() << planes << " planes, level " << levels[band]);
      const int x = 200 + 24 * static_cast<int>(band) + 12;
      const double darkness = mean_darkness(page, x - 8, top + 5, x + 8, top + 25);
      EXPECT_NEAR(darkness, 1.0 - static_cast<double>(levels[band]) / ((1u << planes) - 1), 0.04);
      if (band == 0) {
        EXPECT_EQ(darkness, 1.0) << "black";
      }
      if (band + 1 == levels.size()) {
        EXPECT_EQ(darkness, 0.0) << "white";
      }
    }
  }
}

TEST_F(PrintedImage, AFittedCentredImageLandsWhereTheFitSays) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  // 100 x 50 black pixels, aspect kept, centred both ways in 1000 x 1000.
  place(encoder::encode_picture(black_picture(100, 50)), {300, 1000, 1299, 1999}, {1, 0, 0, 1, 1});
  EXPECT_EQ(state.place_left, 300);
  EXPECT_EQ(state.place_right, 1299);
  EXPECT_EQ(state.place_top, 1250);
  EXPECT_EQ(state.place_bottom, 1749);
  const RasterPage page = print(60);
  EXPECT_GT(dark_fraction(page, 320, 1270, 1280, 1730), 0.99);
  EXPECT_EQ(dark_fraction(page, 300, 1010, 1299, 1230), 0.0) << "above, inside the rectangle";
  EXPECT_EQ(dark_fraction(page, 300, 1770, 1299, 1999), 0.0) << "below, inside the rectangle";
}

TEST_F(PrintedImage, AnImageLargerThanItsRectangleIsCutAtItsEdges) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  place(encoder::encode_picture(black_picture(200, 200)), {500, 500, 599, 599}, {0, 1, 1, 0, 0});
  const RasterPage page = print(60);
  EXPECT_GT(dark_fraction(page, 510, 510, 590, 590), 0.99);
  EXPECT_EQ(dark_fraction(page, 610, 500, 700, 700), 0.0);
  EXPECT_EQ(dark_fraction(page, 500, 610, 700, 700), 0.0);
}

TEST_F(PrintedImage, DrawingsAfterTheImageAreNotClipped) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  place(encoder::encode_picture(known_bitmap()), {100, 100, 171, 147});
  call_with_points(6, {}, {300, 1000, 2000, 1000});
  call_with_points(114, {}, {1500, 2500, 1700, 2700});
  const RasterPage page = print(60);
  EXPECT_TRUE(ink_at(page, 1000, 1000));
  EXPECT_GT(dark_fraction(page, 1520, 2520, 1680, 2680), 0.99);
}

// Files that end early or hold random bytes after a valid header, in every
// form: each document runs without a PostScript error and leaves nothing on
// the stack.
TEST_F(PrintedImage, CorruptAndTruncatedFilesStillMakeAValidDocument) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  std::mt19937 random(1234);
  const PlanePicture picture = known_bitmap();
  const auto good = encoder::encode_picture(picture);
  int placed = 0;
  for (int form = 0; form < 2; ++form) {
    state.image_compact = form;
    for (std::size_t cut : {17UL, 20UL, 40UL, good.size() / 2, good.size() - 1}) {
      place(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)),
            {200, 200, 271, 247});
      ++placed;
    }
  }
  for (int planes : {1, 1, 2, 3, 4, 6, 8}) {
    for (int round = 0; round < 3; ++round) {
      state.image_compact = round % 2;
      ImageFileWriter w;
      encoder::ImageHeader h = header_of(37, 23, planes, 1 + round);
      h.grey = planes != 3 && planes != 4 ? true : round == 0;
      w.header(h);
      std::vector<std::uint8_t> noise(static_cast<std::size_t>(random() % 900));
      for (auto& b : noise) b = static_cast<std::uint8_t>(random());
      w.raw(noise);
      const auto x = static_cast<std::int16_t>(100 + (60 * placed) % 2000);
      place(w.bytes(), {x, 1500, static_cast<std::int16_t>(x + 50), 1550});
      ++placed;
    }
  }
  // print() checks for errors and for what is left on the stacks.
  print(30);
}

// The pictures of the shipped example, in each form.
TEST_F(PrintedImage, TheExamplePicturesPrintInEveryForm) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  const std::string pictures = std::string(PSDRV_SOURCE_DRIVER_DIR) + "/../examples/pictures/";
  std::string error;
  const auto logo = encoder::read_pnm(pictures + "logo.pbm", error);
  ASSERT_TRUE(logo) << error;
  const auto shades = encoder::read_pnm(pictures + "shades.pgm", error);
  ASSERT_TRUE(shades) << error;
  const auto one_plane = encoder::encode_picture(encoder::to_planes(*logo, 1));
  place(one_plane, {100, 100, 899, 699}, {1, 0, 0, 0, 0}, "FAST.IMG");
  state.image_compact = 1;
  place(one_plane, {1000, 100, 1799, 699}, {1, 0, 0, 0, 0}, "COMPACT.IMG");
  place(encoder::encode_picture(encoder::to_planes(*shades, 4)), {100, 1000, 1059, 1479}, {1, 0, 0, 0, 0},
        "GREY.IMG");
  const RasterPage page = print(60);
  // The disc of the picture, in both copies, and the black end of the ramp.
  EXPECT_GT(dark_fraction(page, 230, 310, 270, 350), 0.9);
  EXPECT_GT(dark_fraction(page, 1130, 310, 1170, 350), 0.9);
  EXPECT_GT(mean_darkness(page, 110, 1010, 140, 1150), 0.8);
  EXPECT_LT(mean_darkness(page, 1020, 1010, 1050, 1150), 0.2);
}

}  // namespace
}  // namespace psdrv::test
