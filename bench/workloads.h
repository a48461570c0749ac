// The workloads of the benchmarks: whole documents as the calls a host
// makes, at a scale (1 is the size the figures are quoted for, 10 ten times
// as much). Every workload is deterministic, so the driver's document, the
// call script and the peer's drawing are the same on every run.
//
//   vector        20,000 polylines of 100 points in 8 colours, width 3, a
//                 page every 2,000 lines; with each page 500 filled 20-point
//                 polygons with their perimeter and 500 filled circles
//   graphic text  20,000 lines of graphic text, face, style and size
//                 changing from line to line, 50 lines a page
//   alpha text    2,000 pages of line-printer text, 60 lines of 80 columns
//   image fast, image compact
//                 a letter page at 300 dpi in one plane (a printed page:
//                 lines of text, rules, a halftone block), one page per scale
//   image grey    the same page size in 4 planes of grey (a photograph:
//                 gradients and shapes)
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plane_picture.h"

namespace psdrv::bench {

enum class Workload { kVector, kGraphicText, kAlphaText, kImageFast, kImageCompact, kImageGrey };

inline constexpr Workload kWorkloads[] = {Workload::kVector,    Workload::kGraphicText,
                                          Workload::kAlphaText, Workload::kImageFast,
                                          Workload::kImageCompact, Workload::kImageGrey};

// "vector", "graphic-text", ...: the names of the figures and of the files.
const char* workload_name(Workload workload);

// Where a workload's calls go, one at a time.
class CallSink {
 public:
  virtual ~CallSink() = default;
  virtual void call(std::int16_t opcode, std::int16_t sub_function,
                    std::span<const std::int16_t> int_in, std::span<const std::int16_t> pts_in) = 0;
};

// Where the open call sends the document: a file named by the call, or the
// resident interpreter (port type 3), which writes where psdrv tells it.
enum class Port { kFile, kInterpreter };

// The calls of a workload from open to close workstation, the document
// going to output_name (a DOS name the driver can create), or to the
// interpreter. Image workloads read their picture as E:\PAGE1.IMG or
// E:\PAGE4.IMG (image_files below).
void make_calls(Workload workload, int scale, const std::string& output_name, CallSink& sink,
                Port port = Port::kFile);

// Open and close workstation alone: what psdrv costs before any drawing.
void make_empty_calls(const std::string& output_name, CallSink& sink);

// The settings file (POSTSCPT.CNF) the workload is run with: colours as
// red, green and blue, and the compact image form where it asks for it.
std::string workload_settings(Workload workload);

// The vector drawing itself, for the peer that draws it its own way.
// Coordinates are device units of 1/300 inch on a letter page, y downward.
class VectorCanvas {
 public:
  virtual ~VectorCanvas() = default;
  // colour: 0 to 7, an entry of kPalette.
  virtual void polyline(int colour, std::span<const std::int16_t> xy) = 0;
  // Filled, and its perimeter stroked in the same colour.
  virtual void polygon(int colour, std::span<const std::int16_t> xy) = 0;
  virtual void filled_circle(int colour, int x, int y, int radius) = 0;
  virtual void end_page() = 0;
};

inline constexpr int kVectorLineWidth = 3;
// The 8 colours, red, green, blue in thousandths.
inline constexpr std::int16_t kPalette[8][3] = {
    {0, 0, 0},     {1000, 0, 0},   {0, 600, 0},   {0, 0, 1000},
    {800, 500, 0}, {600, 0, 700},  {0, 600, 600}, {500, 500, 500},
};

void draw_vector(int scale, VectorCanvas& canvas);

// The graphic text itself, for the peer that sets it its own way: the
// driver's face numbers and effect bits, sizes in points, positions in
// device units (1/300 inch, y downward) of the start of the baseline.
enum TextFace : int { kCourier = 1, kHelvetica = 2, kTimes = 14 };
inline constexpr int kTextBold = 1;
inline constexpr int kTextItalic = 4;

class TextCanvas {
 public:
  virtual ~TextCanvas() = default;
  // face: a TextFace; effects: kTextBold, kTextItalic or both.
  virtual void line(int face, int effects, int points, int x, int y, std::string_view text) = 0;
  virtual void end_page() = 0;
};

void draw_graphic_text(int scale, TextCanvas& canvas);

// The pictures of the image workloads: one plane, and four planes of grey.
encoder::PlanePicture page_picture(int planes);
// Writes PAGE1.IMG and PAGE4.IMG into directory (made from page_picture),
// and the same pixels for the peer as PAGE1.PBM (a set bit black) and
// PAGE4.PGM (16 levels, 0 black).
void image_files(const std::string& directory);
// The name of a workload's picture for the peer, in that directory.
const char* peer_picture_name(Workload workload);
// The picture of a workload; planes 1 or 4.
int picture_planes(Workload workload);
bool is_image(Workload workload);

}  // namespace psdrv::bench
