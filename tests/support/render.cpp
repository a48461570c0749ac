// Ghostscript runs as a child process with its output in a pipe, writing one
// raw PGM or PPM file per page into a scratch directory that is removed
// again once the pages are read. A prelude file before the document sets up
// the checks (the operand filler, a showpage that checks the stack and
// prints the memory in use, a gsave that counts itself), and a check file
// after it looks at the stacks once the document is done.
#include "support/render.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "support/process.h"

namespace psdrv::test {
namespace {

namespace fs = std::filesystem;

constexpr int kDeviceDpi = 300;
// systemdict, globaldict and userdict: what Ghostscript starts a job with.
constexpr int kJobDictionaries = 3;

// Reads one whitespace-separated header number of a PNM file, skipping
// comment lines.
bool read_header_number(const std::string& data, std::size_t& pos, int& value) {
  for (;;) {
    while (pos < data.size() && std::isspace(static_cast<unsigned char>(data[pos]))) ++pos;
    if (pos < data.size() && data[pos] == '#') {
      while (pos < data.size() && data[pos] != '\n') ++pos;
      continue;
    }
    break;
  }
  const std::size_t start = pos;
  value = 0;
  while (pos < data.size() && std::isdigit(static_cast<unsigned char>(data[pos]))) {
    value = value * 10 + (data[pos] - '0');
    ++pos;
  }
  return pos > start;
}

// A raw PGM (P5) or PPM (P6) file with a maximum value of 255.
bool read_pnm(const fs::path& file, int dpi, std::vector<RasterPage>& pages) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() < 2 || data[0] != 'P' || (data[1] != '5' && data[1] != '6')) return false;
  const RasterKind kind = data[1] == '5' ? RasterKind::kGrey : RasterKind::kRgb;
  std::size_t pos = 2;
  int width = 0;
  int height = 0;
  int max_value = 0;
  if (!read_header_number(data, pos, width) || !read_header_number(data, pos, height) ||
      !read_header_number(data, pos, max_value) || max_value != 255) {
    return false;
  }
  ++pos;  // the single whitespace byte before the samples
  const std::size_t channels = kind == RasterKind::kGrey ? 1 : 3;
  const std::size_t size =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * channels;
  if (data.size() < pos + size) return false;
  pages.emplace_back(
      width, height, dpi, kind,
      std::vector<std::uint8_t>(data.begin() + static_cast<std::ptrdiff_t>(pos),
                                data.begin() + static_cast<std::ptrdiff_t>(pos + size)));
  return true;
}

fs::path make_scratch_directory() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = (tmp != nullptr && *tmp != '\0' ? std::string(tmp) : std::string("/tmp")) +
                        "/psdrv-render-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return fs::path(pattern);
}

bool log_reports_error(const std::string& log) {
  return log.find("Error:") != std::string::npos || log.find("%%[ Error") != std::string::npos;
}

// The rectangle of pixels between two corners in device units, clipped to
// the page.
struct PixelBox {
  int x0, y0, x1, y1;
};

PixelBox pixel_box(const RasterPage& page, int x0, int y0, int x1, int y1, PageTurn turn) {
  const Pixel a = pixel_of(page, x0, y0, turn);
  const Pixel b = pixel_of(page, x1, y1, turn);
  PixelBox box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  box.x0 = std::max(box.x0, 0);
  box.y0 = std::max(box.y0, 0);
  box.x1 = std::min(box.x1, page.width() - 1);
  box.y1 = std::min(box.y1, page.height() - 1);
  return box;
}

// Ghostscript keeps up to some 16 bytes of its memory for every gsave until
// the next restore; 20 is its allowance here. It keeps its clip paths in the
// same memory, and in some layouts of it loses 16 bytes of each one it
// frees (the same document keeps 0 or 16 bytes a clip as the prelude before
// it is longer or shorter); a printer keeps clip paths apart from the
// document's objects.
constexpr long kGhostscriptBytesPerGsave = 20;
constexpr long kGhostscriptBytesPerClip = 16;

// What runs before the document. "psdrvbase" is the number of operands that
// lie below the document's own: the filler of level1_operands, else 0.
std::string prelude_text(const RenderOptions& options) {
  std::string text = "/psdrvbase 0 def\n";
  if (options.level1_operands) {
    // Finds how many operands Ghostscript really takes (the push that failed
    // came at most three entries after the count), then leaves 500 of them.
    text +=
        "<< /MaxOpStack 500 >> setuserparams\n"
        "/psdrvfit 0 def\n"
        "{ { 0 /psdrvfit psdrvfit 1 add def } loop } stopped pop clear\n"
        "$error /newerror false put\n"
        "/psdrvbase psdrvfit 3 add 500 sub def\n"
        "psdrvbase 0 lt { /psdrvbase 0 def } if\n"
        "psdrvbase { 0 } repeat\n";
  }
  if (options.level1_dash_arrays) {
    text +=
        "/setdash { 1 index length 11 gt { (Error: a dash array of ) print 1 index length 20 string cvs\n"
        "print ( numbers\\n) print } if systemdict /setdash get exec } bind def\n";
  }
  if (options.level1_language) {
    // Found before systemdict's operator by "/languagelevel where".
    text += "userdict /languagelevel 1 put\n";
  }
  if (options.measure_memory) {
    // The count lives in global memory, which the page's restore leaves.
    text +=
        "currentglobal true setglobal globaldict /psdrvgsaves 0 put globaldict /psdrvclips 0 put\n"
        "setglobal\n"
        "/gsave { globaldict /psdrvgsaves 2 copy get 1 add put systemdict /gsave get exec } "
        "bind def\n"
        "/clip { globaldict /psdrvclips 2 copy get 1 add put systemdict /clip get exec } bind def\n"
        "/eoclip { globaldict /psdrvclips 2 copy get 1 add put systemdict /eoclip get exec } "
        "bind def\n";
  }
  if (options.check_stacks || options.measure_memory) {
    text += "/showpage {\n";
    if (options.check_stacks) {
      text +=
          "count psdrvbase sub dup 0 ne { (Error: a page ended with ) print 20 string cvs print\n"
          "( operands on the stack\\n) print } { pop } ifelse\n";
    }
    if (options.measure_memory) {
      text +=
          "vmstatus pop exch pop (%%[ psdrv page end: vm ) print 20 string cvs print\n"
          "( gsaves ) print globaldict /psdrvgsaves get 20 string cvs print\n"
          "( clips ) print globaldict /psdrvclips get 20 string cvs print ( ]%%\\n) print\n"
          "globaldict /psdrvgsaves 0 put globaldict /psdrvclips 0 put\n";
    }
    text += "systemdict /showpage get exec\n} bind def\n";
  }
  return text;
}

// The page-end records that the prelude printed, in order.
std::vector<PageMemory> page_memory_records(const std::string& log) {
  std::vector<PageMemory> records;
  const std::string tag = "%%[ psdrv page end: vm ";
  for (std::size_t at = log.find(tag); at != std::string::npos; at = log.find(tag, at + 1)) {
    PageMemory m;
    if (std::sscanf(log.c_str() + at + tag.size(), "%ld gsaves %ld clips %ld", &m.vm_used, &m.gsaves,
                    &m.clips) == 3) {
      records.push_back(m);
    }
  }
  return records;
}

}  // namespace

RasterPage::RasterPage(int width, int height, int dpi, RasterKind kind,
                       std::vector<std::uint8_t> pixels)
    : width_(width), height_(height), dpi_(dpi), kind_(kind), pixels_(std::move(pixels)) {}

std::uint8_t RasterPage::grey(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 255;
  const std::size_t index =
      static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  if (kind_ == RasterKind::kGrey) return pixels_[index];
  const std::uint8_t* p = &pixels_[index * 3];
  return static_cast<std::uint8_t>((p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000);
}

Rgb RasterPage::rgb(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  const std::size_t index =
      static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  if (kind_ == RasterKind::kGrey) {
    const std::uint8_t v = pixels_[index];
    return {v, v, v};
  }
  const std::uint8_t* p = &pixels_[index * 3];
  return {p[0], p[1], p[2]};
}

bool ghostscript_available() {
  static const bool available = [] {
    const ProcessResult r = run_process({"gs", "--version"}, 30);
    return r.started && r.exit_status == 0;
  }();
  return available;
}

RenderResult render_postscript_file(const std::string& path, const RenderOptions& options) {
  RenderResult result;
  const fs::path dir = make_scratch_directory();
  if (dir.empty()) {
    result.log = "cannot make a scratch directory";
    return result;
  }
  // The prelude runs before the document and the check after it, as further
  // files of the same interpreter, which keeps the operand and dictionary
  // stacks from one file to the next.
  const fs::path prelude = dir / "prelude.ps";
  {
    std::ofstream out(prelude, std::ios::binary);
    out << prelude_text(options);
  }
  const fs::path check = dir / "check-stacks.ps";
  if (options.check_stacks) {
    std::ofstream out(check, std::ios::binary);
    out << "count psdrvbase ne { (Error: the document left ) print\n"
           "count psdrvbase sub 20 string cvs print ( operands on the stack\\n) print } if\n"
           "countdictstack "
        << kJobDictionaries
        << " ne { (Error: the document left ) print\n"
           "countdictstack "
        << kJobDictionaries
        << " sub 20 string cvs print\n"
           "( dictionaries open\\n) print } if\n";
  }
  const char* device = options.kind == RasterKind::kGrey ? "pgmraw" : "ppmraw";
  const char* extension = options.kind == RasterKind::kGrey ? "pgm" : "ppm";
  const std::vector<std::string> args = {
      "gs",
      "-q",
      "-dSAFER",
      "-dBATCH",
      "-dNOPAUSE",
      std::string("-sDEVICE=") + device,
      "-r" + std::to_string(options.dpi),
      "-sPAPERSIZE=" + options.default_paper,
      "-sOutputFile=" + (dir / (std::string("page-%03d.") + extension)).string(),
      prelude.string(),
      path};
  std::vector<std::string> all_args = args;
  // A Level 1 printer collects no garbage: what a page made stays until its
  // restore, whether the page still refers to it or not. Ghostscript's
  // collector would take some of it back at a moment of its own choosing,
  // and a page's figure would depend on where that fell.
  if (options.measure_memory) all_args.insert(all_args.begin() + 1, "-dNOGC");
  if (options.check_stacks) all_args.push_back(check.string());
  const ProcessResult run = run_process(all_args, options.timeout_seconds);
  result.log = run.output;
  if (run.timed_out) result.log += "\n[render: Ghostscript timed out]";

  for (int n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "page-%03d.%s", n, extension);
    const fs::path file = dir / name;
    if (!fs::exists(file)) break;
    if (!read_pnm(file, options.dpi, result.pages)) {
      result.log += "\n[render: unreadable page file " + file.string() + "]";
      break;
    }
  }
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  if (options.measure_memory) result.page_memory = page_memory_records(run.output);

  result.ok =
      run.started && !run.timed_out && run.exit_status == 0 && !log_reports_error(run.output);
  return result;
}

TextResult text_of_postscript_file(const std::string& path, int timeout_seconds) {
  TextResult result;
  const fs::path dir = make_scratch_directory();
  if (dir.empty()) {
    result.log = "cannot make a scratch directory";
    return result;
  }
  const fs::path out = dir / "text.txt";
  const ProcessResult run = run_process({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE",
                                         "-sDEVICE=txtwrite", "-sOutputFile=" + out.string(), path},
                                        timeout_seconds);
  result.log = run.output;
  if (run.timed_out) result.log += "\n[txtwrite: Ghostscript timed out]";
  std::ifstream in(out, std::ios::binary);
  result.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  result.ok =
      run.started && !run.timed_out && run.exit_status == 0 && !log_reports_error(run.output);
  return result;
}

RenderResult render_postscript(const std::string& document, const RenderOptions& options) {
  const fs::path dir = make_scratch_directory();
  if (dir.empty()) {
    RenderResult result;
    result.log = "cannot make a scratch directory";
    return result;
  }
  const fs::path file = dir / "document.ps";
  {
    std::ofstream out(file, std::ios::binary);
    out << document;
  }
  RenderResult result = render_postscript_file(file.string(), options);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return result;
}

long memory_kept(const PageMemory& base, const PageMemory& page) {
  const auto own = [](const PageMemory& m) {
    return m.vm_used - kGhostscriptBytesPerGsave * m.gsaves - kGhostscriptBytesPerClip * m.clips;
  };
  const long kept = own(page) - own(base);
  return kept > 0 ? kept : 0;
}

Pixel pixel_of(const RasterPage& page, int x_device, int y_device, PageTurn turn) {
  const double scale = static_cast<double>(page.dpi()) / kDeviceDpi;
  if (turn == PageTurn::kPortrait) {
    return {static_cast<int>((x_device + 0.5) * scale), static_cast<int>((y_device + 0.5) * scale)};
  }
  // The landscape page's top runs along the sheet's left edge, its left edge
  // along the sheet's bottom.
  return {static_cast<int>((y_device + 0.5) * scale),
          page.height() - 1 - static_cast<int>((x_device + 0.5) * scale)};
}

bool ink_at(const RasterPage& page, int x_device, int y_device, PageTurn turn, int radius_px,
            int threshold) {
  const Pixel c = pixel_of(page, x_device, y_device, turn);
  for (int y = c.y - radius_px; y <= c.y + radius_px; ++y) {
    for (int x = c.x - radius_px; x <= c.x + radius_px; ++x) {
      if (page.grey(x, y) < threshold) return true;
    }
  }
  return false;
}

bool blank(const RasterPage& page) {
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) {
      if (page.grey(x, y) != 255) return false;
    }
  }
  return true;
}

double dark_fraction(const RasterPage& page, int x0, int y0, int x1, int y1, PageTurn turn,
                     int threshold) {
  const PixelBox box = pixel_box(page, x0, y0, x1, y1, turn);
  long dark = 0;
  long all = 0;
  for (int y = box.y0; y <= box.y1; ++y) {
    for (int x = box.x0; x <= box.x1; ++x) {
      ++all;
      if (page.grey(x, y) < threshold) ++dark;
    }
  }
  return all == 0 ? 0.0 : static_cast<double>(dark) / static_cast<double>(all);
}

double mean_darkness(const RasterPage& page, int x0, int y0, int x1, int y1, PageTurn turn) {
  const PixelBox box = pixel_box(page, x0, y0, x1, y1, turn);
  double sum = 0;
  long all = 0;
  for (int y = box.y0; y <= box.y1; ++y) {
    for (int x = box.x0; x <= box.x1; ++x) {
      ++all;
      sum += 1.0 - page.grey(x, y) / 255.0;
    }
  }
  return all == 0 ? 0.0 : sum / static_cast<double>(all);
}

Rgb mean_colour(const RasterPage& page, int x0, int y0, int x1, int y1, PageTurn turn) {
  const PixelBox box = pixel_box(page, x0, y0, x1, y1, turn);
  long r = 0;
  long g = 0;
  long b = 0;
  long all = 0;
  for (int y = box.y0; y <= box.y1; ++y) {
    for (int x = box.x0; x <= box.x1; ++x) {
      const Rgb p = page.rgb(x, y);
      r += p.r;
      g += p.g;
      b += p.b;
      ++all;
    }
  }
  if (all == 0) return {};
  return {static_cast<std::uint8_t>(r / all), static_cast<std::uint8_t>(g / all),
          static_cast<std::uint8_t>(b / all)};
}

}  // namespace psdrv::test
