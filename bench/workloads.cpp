#include "workloads.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "image_file_writer.h"

namespace psdrv::bench {
namespace {

// Opcodes and escapes the workloads use.
enum Opcode : std::int16_t {
  kOpen = 1,
  kClose = 2,
  kUpdate = 4,
  kEscape = 5,
  kPolyline = 6,
  kGraphicText = 8,
  kFillArea = 9,
  kPrimitive = 11,
  kColourRepresentation = 14,
  kLineWidth = 16,
  kLineColour = 17,
  kTextFace = 21,
  kFillInterior = 23,
  kFillColour = 25,
  kPerimeter = 104,
  kTextEffects = 106,
  kTextPoints = 107,
};
constexpr std::int16_t kFormAdvance = 20;
constexpr std::int16_t kBitImage = 23;
constexpr std::int16_t kAlphaText = 25;
constexpr std::int16_t kCircle = 4;

constexpr int kPageWidth = 2550;
constexpr int kPageHeight = 3300;

// A small generator of our own (64-bit LCG, high bits): the same numbers on
// every machine and library.
class Numbers {
 public:
  explicit Numbers(std::uint64_t seed) : state_(seed) {}
  int in(int lo, int hi) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return lo + static_cast<int>((state_ >> 33) % static_cast<std::uint64_t>(hi - lo + 1));
  }

 private:
  std::uint64_t state_;
};

using Words = std::vector<std::int16_t>;

void call(CallSink& sink, std::int16_t opcode, const Words& int_in = {}, const Words& pts_in = {},
          std::int16_t sub = 0) {
  sink.call(opcode, sub, int_in, pts_in);
}

void append_text(Words& words, std::string_view text) {
  for (char c : text) words.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(c)));
}

// The page and port word: letter, and port type 0 (a file) or 3.
std::int16_t port_word(Port port) { return port == Port::kInterpreter ? 0x0003 : 0x0000; }

void open_document(CallSink& sink, const std::string& output_name, Port port) {
  Words words = {1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 0, port_word(port)};
  append_text(words, output_name);
  words.push_back(0);
  call(sink, kOpen, words);
}

void end_page(CallSink& sink, bool last) {
  call(sink, kUpdate);
  if (!last) call(sink, kEscape, {}, {}, kFormAdvance);
}

// --- vector ----------------------------------------------------------------

constexpr int kLinesPerPage = 2000;
constexpr int kPolygonsPerPage = 500;
constexpr int kCirclesPerPage = 500;
constexpr int kLinePoints = 100;
constexpr int kPolygonPoints = 20;
constexpr int kVectorPagesPerScale = 10;

std::int16_t clamp_to(int value, int hi) { return static_cast<std::int16_t>(std::clamp(value, 0, hi)); }

// The calls that draw the vector shapes, colour c as index c + 1; every
// page but the last ends with update and form advance.
class VectorCalls final : public VectorCanvas {
 public:
  VectorCalls(CallSink& sink, int pages) : sink_(sink), pages_(pages) {}
  void polyline(int colour, std::span<const std::int16_t> xy) override {
    call(sink_, kLineColour, {static_cast<std::int16_t>(colour + 1)});
    sink_.call(kPolyline, 0, {}, xy);
  }
  void polygon(int colour, std::span<const std::int16_t> xy) override {
    call(sink_, kFillColour, {static_cast<std::int16_t>(colour + 1)});
    sink_.call(kFillArea, 0, {}, xy);
  }
  void filled_circle(int colour, int x, int y, int radius) override {
    call(sink_, kFillColour, {static_cast<std::int16_t>(colour + 1)});
    const Words centre_radius = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0, 0,
                                 static_cast<std::int16_t>(radius), 0};
    call(sink_, kPrimitive, {}, centre_radius, kCircle);
  }
  void end_page() override { bench::end_page(sink_, ++done_ == pages_); }

 private:
  CallSink& sink_;
  int pages_;
  int done_ = 0;
};

void vector_calls(int scale, const std::string& output_name, CallSink& sink, Port port) {
  open_document(sink, output_name, port);
  for (std::int16_t i = 0; i < 8; ++i) {
    call(sink, kColourRepresentation,
         {static_cast<std::int16_t>(i + 1), kPalette[i][0], kPalette[i][1], kPalette[i][2]});
  }
  call(sink, kLineWidth, {}, {kVectorLineWidth, 0});
  call(sink, kFillInterior, {1});
  call(sink, kPerimeter, {1});
  VectorCalls canvas(sink, kVectorPagesPerScale * scale);
  draw_vector(scale, canvas);
  call(sink, kClose);
}

// --- text ------------------------------------------------------------------

constexpr int kTextLinesPerScale = 20000;
constexpr int kTextLinesPerPage = 50;
constexpr int kAlphaPagesPerScale = 2000;
constexpr int kAlphaLinesPerPage = 60;
constexpr int kAlphaColumns = 80;

constexpr std::string_view kWords[] = {
    "the",     "driver",  "writes", "PostScript", "for",     "every", "call",   "of",
    "a",       "printer", "page",   "with",       "fonts",   "sizes", "colour", "lines",
    "(quoted)", "text",   "50%",    "back\\slash", "numbers", "1234",  "and",    "images"};

// A line of words, about `columns` characters long.
std::string text_line(Numbers& numbers, std::size_t columns) {
  std::string line;
  while (line.size() < columns) {
    if (!line.empty()) line += ' ';
    line += kWords[numbers.in(0, std::size(kWords) - 1)];
  }
  line.resize(columns);
  return line;
}

// The calls that set the graphic text: every line changes face, effects
// and size, then sets its string; every page but the last ends with update
// and form advance.
class GraphicTextCalls final : public TextCanvas {
 public:
  GraphicTextCalls(CallSink& sink, int pages) : sink_(sink), pages_(pages) {}
  void line(int face, int effects, int points, int x, int y, std::string_view text) override {
    call(sink_, kTextFace, {static_cast<std::int16_t>(face)});
    call(sink_, kTextEffects, {static_cast<std::int16_t>(effects)});
    call(sink_, kTextPoints, {static_cast<std::int16_t>(points)});
    words_.clear();
    append_text(words_, text);
    sink_.call(kGraphicText, 0, words_, Words{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
  }
  void end_page() override { bench::end_page(sink_, ++done_ == pages_); }

 private:
  CallSink& sink_;
  int pages_;
  int done_ = 0;
  Words words_;
};

int graphic_text_lines(int scale) { return kTextLinesPerScale * scale; }

void graphic_text_calls(int scale, const std::string& output_name, CallSink& sink, Port port) {
  open_document(sink, output_name, port);
  const int lines = graphic_text_lines(scale);
  GraphicTextCalls canvas(sink, (lines + kTextLinesPerPage - 1) / kTextLinesPerPage);
  draw_graphic_text(scale, canvas);
  call(sink, kClose);
}

void alpha_text_calls(int scale, const std::string& output_name, CallSink& sink, Port port) {
  constexpr std::int16_t kCommand = 18;
  Numbers numbers(25);
  open_document(sink, output_name, port);
  const int pages = kAlphaPagesPerScale * scale;
  for (int page = 0; page < pages; ++page) {
    for (int row = 0; row < kAlphaLinesPerPage; ++row) {
      Words words;
      if (row % 10 == 0) {
        // A heading in bold, underlined.
        words = {kCommand, '0', kCommand, '4'};
        append_text(words, text_line(numbers, kAlphaColumns - 20));
        words.insert(words.end(), {kCommand, '5', kCommand, '1'});
      } else {
        append_text(words, text_line(numbers, kAlphaColumns));
      }
      words.insert(words.end(), {13, 10});
      call(sink, kEscape, words, {}, kAlphaText);
    }
    call(sink, kEscape, {12}, {}, kAlphaText);
  }
  call(sink, kClose);
}

// --- images ----------------------------------------------------------------

constexpr int kImagePagesPerScale = 1;

void image_calls(Workload workload, int scale, const std::string& output_name, CallSink& sink,
                 Port port) {
  open_document(sink, output_name, port);
  const int pages = kImagePagesPerScale * scale;
  Words words = {0, 1, 1, 0, 0};
  append_text(words, picture_planes(workload) == 1 ? "E:\\PAGE1.IMG" : "E:\\PAGE4.IMG");
  const Words corners = {0, 0, kPageWidth - 1, kPageHeight - 1};
  for (int page = 0; page < pages; ++page) {
    call(sink, kEscape, words, corners, kBitImage);
    end_page(sink, page == pages - 1);
  }
  call(sink, kClose);
}

// A printed page: lines of text in glyphs of a small random font, rules
// and a halftone block.
void draw_printed_page(encoder::PlanePicture& picture) {
  constexpr int kGlyphWidth = 18;
  constexpr int kGlyphHeight = 30;
  constexpr int kGlyphs = 40;
  Numbers numbers(300);
  std::array<std::array<std::uint32_t, kGlyphHeight>, kGlyphs> glyphs{};
  for (auto& glyph : glyphs) {
    // A few strokes: vertical and horizontal bars, two pixels wide.
    for (int stroke = 0; stroke < 4; ++stroke) {
      if (numbers.in(0, 1) == 0) {
        const int x = numbers.in(2, kGlyphWidth - 5);
        const int y0 = numbers.in(0, 10);
        const int y1 = numbers.in(18, kGlyphHeight - 1);
        for (int y = y0; y <= y1; ++y) glyph[static_cast<std::size_t>(y)] |= 3u << x;
      } else {
        const int y = numbers.in(4, kGlyphHeight - 3);
        const int x0 = numbers.in(1, 6);
        const int x1 = numbers.in(10, kGlyphWidth - 3);
        for (int x = x0; x <= x1; ++x) {
          glyph[static_cast<std::size_t>(y)] |= 1u << x;
          glyph[static_cast<std::size_t>(y + 1)] |= 1u << x;
        }
      }
    }
  }
  const int width = picture.width();
  const int height = picture.height();
  const int margin = 180;
  for (int top = margin; top + kGlyphHeight < height - margin; top += 48) {
    if (top > 1300 && top < 1900) continue;  // the halftone block's place
    int x = margin;
    while (x < width - margin - kGlyphWidth) {
      const int word = numbers.in(2, 9);
      for (int g = 0; g < word && x < width - margin - kGlyphWidth; ++g, x += kGlyphWidth) {
        const auto& glyph = glyphs[static_cast<std::size_t>(numbers.in(0, kGlyphs - 1))];
        for (int y = 0; y < kGlyphHeight; ++y) {
          for (int gx = 0; gx < kGlyphWidth; ++gx) {
            if ((glyph[static_cast<std::size_t>(y)] >> gx) & 1u) picture.set_bit(0, x + gx, top + y, true);
          }
        }
      }
      x += kGlyphWidth;
    }
  }
  // Rules above and below the halftone block, and the block in a dither of
  // four by four pixels whose density grows to the right.
  for (int x = margin; x < width - margin; ++x) {
    for (int y : {1310, 1311, 1312, 1888, 1889, 1890}) picture.set_bit(0, x, y, true);
  }
  static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (int y = 1330; y < 1870; ++y) {
    for (int x = margin; x < width - margin; ++x) {
      const int level = 16 * (x - margin) / (width - 2 * margin);
      if (kBayer[y % 4][x % 4] < level) picture.set_bit(0, x, y, true);
    }
  }
}

// A photograph: a smooth background, discs of other greys and a textured
// band, in 16 levels.
void draw_photograph(encoder::PlanePicture& picture) {
  Numbers numbers(400);
  const int width = picture.width();
  const int height = picture.height();
  struct Disc {
    int x, y, r;
    unsigned level;
  };
  std::vector<Disc> discs;
  for (int i = 0; i < 40; ++i) {
    discs.push_back({numbers.in(0, width), numbers.in(0, height * 3 / 4), numbers.in(40, 300),
                     static_cast<unsigned>(numbers.in(0, 15))});
  }
  // The background, the discs painted over it in turn, the texture.
  std::vector<unsigned> levels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const auto at = [width](int x, int y) { return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x); };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) levels[at(x, y)] = static_cast<unsigned>((15 * (x + y)) / (width + height));
  }
  for (const Disc& d : discs) {
    for (int y = std::max(0, d.y - d.r); y < std::min(height, d.y + d.r + 1); ++y) {
      for (int x = std::max(0, d.x - d.r); x < std::min(width, d.x + d.r + 1); ++x) {
        if ((x - d.x) * (x - d.x) + (y - d.y) * (y - d.y) < d.r * d.r) levels[at(x, y)] = d.level;
      }
    }
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned level = levels[at(x, y)];
      if (y > height * 3 / 4) level = static_cast<unsigned>(std::clamp(static_cast<int>(level) + numbers.in(-2, 2), 0, 15));
      picture.set_grey(x, y, level);
    }
  }
}

}  // namespace

const char* workload_name(Workload workload) {
  switch (workload) {
    case Workload::kVector: return "vector";
    case Workload::kGraphicText: return "graphic-text";
    case Workload::kAlphaText: return "alpha-text";
    case Workload::kImageFast: return "image-fast";
    case Workload::kImageCompact: return "image-compact";
    case Workload::kImageGrey: return "image-grey";
  }
  return "?";
}

bool is_image(Workload workload) {
  return workload == Workload::kImageFast || workload == Workload::kImageCompact ||
         workload == Workload::kImageGrey;
}

int picture_planes(Workload workload) { return workload == Workload::kImageGrey ? 4 : 1; }

std::string workload_settings(Workload workload) {
  std::string settings = "coltype(COLOR)\n";
  if (workload == Workload::kImageCompact) settings += "imgtype(COMPACT)\n";
  return settings;
}

void make_calls(Workload workload, int scale, const std::string& output_name, CallSink& sink,
                Port port) {
  switch (workload) {
    case Workload::kVector: vector_calls(scale, output_name, sink, port); return;
    case Workload::kGraphicText: graphic_text_calls(scale, output_name, sink, port); return;
    case Workload::kAlphaText: alpha_text_calls(scale, output_name, sink, port); return;
    case Workload::kImageFast:
    case Workload::kImageCompact:
    case Workload::kImageGrey: image_calls(workload, scale, output_name, sink, port); return;
  }
}

void make_empty_calls(const std::string& output_name, CallSink& sink) {
  open_document(sink, output_name, Port::kFile);
  call(sink, kClose);
}

void draw_vector(int scale, VectorCanvas& canvas) {
  Numbers numbers(6);
  const int pages = kVectorPagesPerScale * scale;
  std::vector<std::int16_t> xy;
  for (int page = 0; page < pages; ++page) {
    for (int i = 0; i < kLinesPerPage; ++i) {
      xy.clear();
      int x = numbers.in(100, kPageWidth - 100);
      int y = numbers.in(100, kPageHeight - 100);
      for (int k = 0; k < kLinePoints; ++k) {
        x = std::clamp(x + numbers.in(-40, 40), 0, kPageWidth - 1);
        y = std::clamp(y + numbers.in(-40, 40), 0, kPageHeight - 1);
        xy.push_back(static_cast<std::int16_t>(x));
        xy.push_back(static_cast<std::int16_t>(y));
      }
      canvas.polyline(i % 8, xy);
    }
    for (int i = 0; i < kPolygonsPerPage; ++i) {
      // A star-like polygon: 20 points at changing distances around a centre.
      xy.clear();
      const int cx = numbers.in(150, kPageWidth - 150);
      const int cy = numbers.in(150, kPageHeight - 150);
      static constexpr int kDirections[kPolygonPoints][2] = {
          {100, 0},  {95, 31},   {81, 59},   {59, 81},   {31, 95},  {0, 100},   {-31, 95},
          {-59, 81}, {-81, 59},  {-95, 31},  {-100, 0},  {-95, -31}, {-81, -59}, {-59, -81},
          {-31, -95}, {0, -100}, {31, -95},  {59, -81},  {81, -59}, {95, -31}};
      for (const auto& d : kDirections) {
        const int r = numbers.in(40, 140);
        xy.push_back(clamp_to(cx + d[0] * r / 100, kPageWidth - 1));
        xy.push_back(clamp_to(cy + d[1] * r / 100, kPageHeight - 1));
      }
      canvas.polygon(i % 8, xy);
    }
    for (int i = 0; i < kCirclesPerPage; ++i) {
      canvas.filled_circle(i % 8, numbers.in(100, kPageWidth - 100), numbers.in(100, kPageHeight - 100),
                           numbers.in(10, 150));
    }
    canvas.end_page();
  }
}

void draw_graphic_text(int scale, TextCanvas& canvas) {
  static constexpr int kFaces[] = {kCourier, kHelvetica, kTimes};
  static constexpr int kEffects[] = {0, kTextBold, kTextItalic, kTextBold | kTextItalic};
  static constexpr int kPoints[] = {8, 9, 10, 11, 12, 14, 16, 18};
  Numbers numbers(14);
  const int lines = graphic_text_lines(scale);
  for (int i = 0; i < lines; ++i) {
    const int row = i % kTextLinesPerPage;
    canvas.line(kFaces[i % 3], kEffects[(i / 3) % 4], kPoints[(i / 12) % 8], 150, 200 + row * 60,
                text_line(numbers, 70));
    if (row == kTextLinesPerPage - 1 || i == lines - 1) canvas.end_page();
  }
}

encoder::PlanePicture page_picture(int planes) {
  encoder::PlanePicture picture(kPageWidth, kPageHeight, planes);
  if (planes == 1) {
    draw_printed_page(picture);
  } else {
    draw_photograph(picture);
  }
  return picture;
}

namespace {

void write_file(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

// The picture as a PBM (one plane: its bits as they are) or a PGM of its
// grey levels.
std::vector<std::uint8_t> pnm_of(const encoder::PlanePicture& picture) {
  char header[64];
  const int length = picture.planes() == 1
                         ? std::snprintf(header, sizeof header, "P4\n%d %d\n", picture.width(), picture.height())
                         : std::snprintf(header, sizeof header, "P5\n%d %d\n%d\n", picture.width(),
                                         picture.height(), (1 << picture.planes()) - 1);
  std::vector<std::uint8_t> bytes(header, header + length);
  for (int y = 0; y < picture.height(); ++y) {
    if (picture.planes() == 1) {
      bytes.insert(bytes.end(), picture.line(0, y), picture.line(0, y) + picture.line_bytes());
    } else {
      for (int x = 0; x < picture.width(); ++x) bytes.push_back(static_cast<std::uint8_t>(picture.grey(x, y)));
    }
  }
  return bytes;
}

}  // namespace

void image_files(const std::string& directory) {
  for (int planes : {1, 4}) {
    const encoder::PlanePicture picture = page_picture(planes);
    write_file(directory + (planes == 1 ? "/PAGE1.IMG" : "/PAGE4.IMG"), encoder::encode_picture(picture));
    write_file(directory + (planes == 1 ? "/PAGE1.PBM" : "/PAGE4.PGM"), pnm_of(picture));
  }
}

const char* peer_picture_name(Workload workload) {
  return picture_planes(workload) == 1 ? "PAGE1.PBM" : "PAGE4.PGM";
}

}  // namespace psdrv::bench
