// Rendering of PostScript documents by Ghostscript for tests, and probes of
// the pages it makes: ink near a point given in device units, blank pages,
// the share of dark pixels in a rectangle. A document can be held to a
// Level 1 printer's operand stack and have its memory measured at every page
// end.
//
// Device units are the driver's: 1/300 inch, x to the right and y down from
// the top edge of the page, as the host sends them. A landscape page is
// probed in its own coordinates; the preamble turns it a quarter turn
// counter-clockwise on the sheet, so its top lies along the sheet's left
// edge and its left edge along the sheet's bottom.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace psdrv::test {

enum class RasterKind { kGrey, kRgb };

struct RenderOptions {
  int dpi = 30;                          // low, to keep the tests fast
  RasterKind kind = RasterKind::kGrey;   // pgmraw or ppmraw
  std::string default_paper = "letter";  // the media before the document asks for any
  int timeout_seconds = 60;
  // At every page end report operands left on the stack, and after the
  // document operands and dictionaries left open, as errors: both mean that
  // a procedure took other operands than the document gave it.
  bool check_stacks = true;
  // Hold the document to the 500 operands of a Level 1 printer. Ghostscript,
  // even when told so, lets the stack grow some 300 further; the helper fills
  // that margin before the document starts, so that a document which needs
  // more than 500 fails with /stackoverflow as it would on such a printer.
  bool level1_operands = true;
  // Report every dash array of more than 11 numbers as an error: a Level 1
  // printer stops the job there with limitcheck.
  bool level1_dash_arrays = true;
  // Let the document find an interpreter of Level 1 when it asks for the
  // language level: languagelevel reads 1, so that code behind a Level 2
  // test is left out as such a printer leaves it.
  bool level1_language = false;
  // Record the memory in use and the gsave count at every page end
  // (RenderResult::page_memory). Ghostscript then collects no garbage, as a
  // Level 1 printer has no collector: what a page made and dropped counts
  // until the page's restore.
  bool measure_memory = false;
};

// The memory in use when a page ended (vmstatus), and the number of gsave
// calls made since the page before ended.
struct PageMemory {
  long vm_used = 0;
  long gsaves = 0;
  long clips = 0;  // clip and eoclip
};

struct Rgb {
  std::uint8_t r = 255;
  std::uint8_t g = 255;
  std::uint8_t b = 255;
};

// One rendered page: width x height pixels, rows from the top.
class RasterPage {
 public:
  RasterPage(int width, int height, int dpi, RasterKind kind, std::vector<std::uint8_t> pixels);

  int width() const { return width_; }
  int height() const { return height_; }
  int dpi() const { return dpi_; }
  RasterKind kind() const { return kind_; }

  // 0 black to 255 white; for colour pages the luminance. Pixels outside the
  // page read as white.
  std::uint8_t grey(int x, int y) const;
  // The pixel's colour (grey pages give equal components).
  Rgb rgb(int x, int y) const;

 private:
  int width_;
  int height_;
  int dpi_;
  RasterKind kind_;
  std::vector<std::uint8_t> pixels_;
};

struct RenderResult {
  // Exit status 0, nothing in the log that reports a PostScript error, and
  // no timeout.
  bool ok = false;
  // Everything Ghostscript wrote to standard output and standard error.
  std::string log;
  std::vector<RasterPage> pages;
  // One record per page end, in page order, when measure_memory is set.
  std::vector<PageMemory> page_memory;
};

// How much more memory a Level 1 printer would hold at the end of one page
// than at the end of another, in bytes. Each page of a document starts from
// the memory that its save level restores, so with an empty page as `base`
// this is what the drawing of `page` kept until its restore. Ghostscript
// also keeps some memory of its own for every gsave until the next restore,
// which a Level 1 printer holds on its graphics state stack instead, and
// some of every clip path; those shares are left out. Never below 0.
long memory_kept(const PageMemory& base, const PageMemory& page);

// True when the gs command can be run.
bool ghostscript_available();

RenderResult render_postscript(const std::string& document, const RenderOptions& options = {});
RenderResult render_postscript_file(const std::string& path, const RenderOptions& options = {});

// The text that Ghostscript's txtwrite device reads back from a document:
// its words as the glyph names spell them, a line per line of text.
struct TextResult {
  bool ok = false;  // as for RenderResult
  std::string log;
  std::string text;
};
TextResult text_of_postscript_file(const std::string& path, int timeout_seconds = 60);

enum class PageTurn { kPortrait, kLandscape };

struct Pixel {
  int x = 0;
  int y = 0;
};

// The pixel of the raster under a point of the page in device units.
Pixel pixel_of(const RasterPage& page, int x_device, int y_device,
               PageTurn turn = PageTurn::kPortrait);

// Ink (a pixel darker than threshold) within radius_px pixels of the point.
bool ink_at(const RasterPage& page, int x_device, int y_device, PageTurn turn = PageTurn::kPortrait,
            int radius_px = 1, int threshold = 128);

// No pixel of the page is anything but white.
bool blank(const RasterPage& page);

// The share of pixels darker than threshold, and the mean darkness
// (0 white, 1 black), in the rectangle between two corners in device units
// (any two opposite corners, edges included).
double dark_fraction(const RasterPage& page, int x0, int y0, int x1, int y1,
                     PageTurn turn = PageTurn::kPortrait, int threshold = 128);
double mean_darkness(const RasterPage& page, int x0, int y0, int x1, int y1,
                     PageTurn turn = PageTurn::kPortrait);

// The mean colour in such a rectangle.
Rgb mean_colour(const RasterPage& page, int x0, int y0, int x1, int y1,
                PageTurn turn = PageTurn::kPortrait);

}  // namespace psdrv::test

// Skips the current test with a clear message when Ghostscript is missing.
#define PSDRV_SKIP_WITHOUT_GHOSTSCRIPT()                                        \
  do {                                                                          \
    if (!::psdrv::test::ghostscript_available())                                \
      GTEST_SKIP() << "Ghostscript (gs) is not installed: install the package " \
                      "ghostscript to run the rendering tests";                 \
  } while (false)
