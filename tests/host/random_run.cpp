#include "random_run.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>

#include "call_script_writer.h"
#include "image_file_writer.h"
#include "plane_picture.h"
#include "support/dos_eps.h"
#include "support/font_programs.h"
#include "text/real_fonts.h"

namespace psdrv::host {
namespace {

using script::ScriptCall;

namespace fs = std::filesystem;
using test::pfb_segment;

using Words = std::vector<std::int16_t>;

constexpr char kShippedDriver[] = PSDRV_SOURCE_DIR "/driver";

void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

Words words_of(const std::string& text) {
  Words out;
  for (char c : text) out.push_back(static_cast<std::uint8_t>(c));
  return out;
}

// Real Type 1 fonts, made once per process: they take a moment.
const test::RealFont& real_font(int which) {
  static std::map<int, test::RealFont> made;
  auto found = made.find(which);
  if (found != made.end()) return found->second;
  const char* base = which == 0 ? "NimbusSans-Regular" : "URWGothic-Book";
  return made[which] = test::make_real_font(base, which == 0 ? "PsdrvRealSans" : "PsdrvRealGothic");
}

struct FontFile {
  std::string ps_name;  // what the file defines, and the name the driver gets
  std::string base;     // the file's base name in the font directory
};

class RunMaker {
 public:
  RunMaker(std::uint32_t seed, fs::path dir) : random_(seed * 2654435761u + 12345u), dir_(std::move(dir)) {}

  RandomRun make() {
    make_driver_dir();
    make_images();
    make_drawings();
    const int documents = pick(1, 3);
    for (int d = 1; d <= documents; ++d) document(d);
    run_.options = {"--driver-dir", (dir_ / "drv").string(), "--drive", "E=" + (dir_ / "data").string()};
    for (const ScriptCall& c : calls_) run_.script += script::format_script_line(c) + "\n";
    return run_;
  }

 private:
  // --- Randomness ---

  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
  bool chance(int percent) { return pick(1, 100) <= percent; }
  template <typename T>
  const T& one_of(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(pick(0, static_cast<int>(items.size()) - 1))];
  }
  std::int16_t any_word() { return static_cast<std::int16_t>(pick(-32768, 32767)); }
  // A value from the range a field takes, now and then one beside it or far off.
  std::int16_t field(int lo, int hi) {
    const int roll = pick(1, 100);
    if (roll <= 85) return static_cast<std::int16_t>(pick(lo, hi));
    if (roll <= 95) return static_cast<std::int16_t>(pick(0, 1) == 0 ? lo - 1 : hi + 1);
    return any_word();
  }

  // A coordinate: mostly on the page, sometimes beside it, rarely far off.
  std::int16_t x() { return coordinate(page_w_); }
  std::int16_t y() { return coordinate(page_h_); }
  std::int16_t coordinate(int extent) {
    const int roll = pick(1, 100);
    if (roll <= 85) return static_cast<std::int16_t>(pick(0, extent));
    if (roll <= 97) return static_cast<std::int16_t>(pick(-300, extent + 300));
    return any_word();
  }
  Words points(int n) {
    Words p;
    // Neighbouring points are near each other, as a drawing's are.
    int px = x();
    int py = y();
    for (int i = 0; i < n; ++i) {
      if (chance(20)) {
        px = x();
        py = y();
      } else if (chance(5)) {
        // px and py stay: a repeated point
      } else {
        px = std::clamp(px + pick(-200, 200), -32768, 32767);
        py = std::clamp(py + pick(-200, 200), -32768, 32767);
      }
      p.push_back(static_cast<std::int16_t>(px));
      p.push_back(static_cast<std::int16_t>(py));
    }
    return p;
  }
  int point_count(int usual) {
    const int roll = pick(1, 100);
    if (roll <= 5) return 0;
    if (roll <= 10) return 1;
    if (roll <= 97) return pick(2, usual);
    return pick(usual, 2048);
  }

  // A character code as a host sends it: mostly printable, some of the
  // code page's upper half, control codes, the string's own specials, and
  // now and then a word that is no byte at all.
  std::int16_t character() {
    const int roll = pick(1, 100);
    if (roll <= 70) return static_cast<std::int16_t>(pick(32, 126));
    if (roll <= 80) return static_cast<std::int16_t>(pick(128, 255));
    if (roll <= 88) return static_cast<std::int16_t>("()\\%{}<>/"[pick(0, 8)]);
    if (roll <= 95) return static_cast<std::int16_t>(pick(1, 31));
    if (roll <= 97) return 0;
    return any_word();
  }
  Words text(int max) {
    Words w(static_cast<std::size_t>(pick(0, max)));
    for (auto& c : w) c = character();
    return w;
  }

  // --- Files ---

  void make_driver_dir() {
    const fs::path drv = dir_ / "drv";
    fs::create_directories(drv / "PSFONTS");
    for (const char* file : {"ps1.pre", "ps2.pre", "PRTRERR.STR"}) {
      fs::copy_file(fs::path(kShippedDriver) / file, drv / file);
    }
    make_font_files(drv / "PSFONTS");
    const int roll = pick(1, 100);
    if (roll <= 15) {
      run_.summary += "no configuration; ";
    } else if (roll <= 30) {
      fs::copy_file(fs::path(kShippedDriver) / "POSTSCPT.CNF", drv / "POSTSCPT.CNF");
      run_.summary += "the shipped configuration; ";
    } else {
      write_bytes(drv / "POSTSCPT.CNF", configuration());
      run_.summary += "a random configuration; ";
    }
  }

  void make_font_files(const fs::path& fonts) {
    const int count = pick(0, 5);
    for (int i = 0; i < count; ++i) {
      FontFile font{"PsdrvFont" + std::to_string(i), "FONT" + std::to_string(i)};
      const int kind = pick(1, 100);
      if (kind <= 35) {
        write_bytes(fonts / (font.base + ".PFA"),
                    test::pfa_font(font.ps_name, one_of(std::vector<const char*>{"Helvetica", "Times-Roman", "Courier"})));
      } else if (kind <= 70) {
        write_bytes(fonts / (font.base + ".PFB"), eexec_pfb(font.ps_name, kind <= 60));
      } else if (kind <= 80) {
        // Cut inside its data segment: the driver does not send it.
        const std::string whole = eexec_pfb(font.ps_name, true);
        write_bytes(fonts / (font.base + ".PFB"), whole.substr(0, whole.size() - static_cast<std::size_t>(pick(1, 40))));
      } else if (kind <= 90 && test::real_fonts_available()) {
        const test::RealFont& real = real_font(pick(0, 1));
        if (!real.ok) continue;
        font.ps_name = real.pfb.find("PsdrvRealSans") != std::string::npos ? "PsdrvRealSans" : "PsdrvRealGothic";
        const bool pfb = chance(50);
        write_bytes(fonts / (font.base + (pfb ? ".PFB" : ".PFA")), pfb ? real.pfb : real.pfa);
      } else {
        // Named but not there: the font is resident.
        font.base = "NOFILE" + std::to_string(i);
      }
      font_files_.push_back(font);
    }
    // Font information files for some of them.
    for (std::size_t i = 0; i < font_files_.size(); ++i) {
      if (!chance(40)) continue;
      const std::int16_t face = static_cast<std::int16_t>(400 + i);
      std::string keys[] = {"name(" + font_files_[i].ps_name + ")", "file(" + font_files_[i].base + ")",
                            "face(" + std::to_string(face) + ")",
                            "attributes(" + std::to_string(pick(0, 5)) + ")", "encode(" + std::to_string(pick(0, 1)) + ")"};
      std::shuffle(std::begin(keys), std::end(keys), random_);
      std::string text;
      for (const std::string& key : keys) text += key + (chance(50) ? "\n" : " ");
      write_bytes(fonts / ("INFO" + std::to_string(i) + ".PFI"), text);
      pfi_faces_.push_back(face);
    }
  }

  // A .PFB font with an encrypted data segment, or one of clear text alone.
  static std::string eexec_pfb(const std::string& name, bool with_data) {
    if (with_data) return test::pfb_font(name);
    return pfb_segment(1, test::pfa_font(name, "Times-Roman")) + test::pfb_end();
  }

  std::string configuration() {
    std::vector<std::string> lines;
    if (chance(50)) lines.push_back("psfonts(c:\\PSFONTS)");
    if (chance(30)) lines.push_back(chance(50) ? "eoftype(MAC)" : "eoftype(PC)");
    if (chance(40)) lines.push_back(chance(60) ? "imgtype(COMPACT)" : "imgtype(FAST)");
    if (chance(40)) lines.push_back(chance(60) ? "coltype(COLOR)" : "coltype(MONO)");
    if (chance(30)) {
      lines.push_back("margins(" + std::to_string(pick(0, 72)) + " " + std::to_string(pick(0, 72)) + " " +
                      std::to_string(pick(0, 72)) + " " + std::to_string(pick(0, 72)) + ")");
    }
    if (!pfi_faces_.empty() && chance(70)) {
      lines.push_back("pfi(1)");
      faces_.insert(faces_.end(), pfi_faces_.begin(), pfi_faces_.end());
    }
    for (std::size_t i = 0; i < font_files_.size(); ++i) {
      if (!chance(60)) continue;
      const std::int16_t face = static_cast<std::int16_t>(300 + i);
      const char* styles[] = {"", "B", "I", "BI"};
      lines.push_back("font(" + font_files_[i].ps_name + "," + std::to_string(face) + "," + styles[pick(0, 3)] +
                      "," + (chance(20) ? "PI" : "") + ",DOWN:" + font_files_[i].base + ")");
      faces_.push_back(face);
    }
    // Lines a printer must survive: resident fonts, names that are no
    // PostScript names, lines without keywords, a line longer than the
    // reader's buffer.
    if (chance(30)) {
      lines.push_back("font(Courier-Bold,350,B,,)");
      faces_.push_back(350);
    }
    if (chance(30)) lines.push_back("font(Helvetica Narrow,351,,,)");
    if (chance(20)) lines.push_back("font(Bad(Name,352,,,DOWN:FONT0)");
    if (chance(20)) lines.push_back("a line that names no keyword at all");
    if (chance(20)) lines.push_back(std::string(90, '-') + "coltype(COLOR)");
    std::shuffle(lines.begin(), lines.end(), random_);
    std::string text;
    for (const std::string& line : lines) text += line + (chance(10) ? "\r\n" : "\n");
    return text;
  }

  void make_images() {
    fs::create_directories(dir_ / "data");
    const int count = pick(0, 3);
    for (int i = 0; i < count; ++i) {
      const std::string name = "IMG" + std::to_string(i) + ".IMG";
      write_bytes(dir_ / "data" / name, chance(75) ? encoded_picture() : image_of_runs());
      images_.push_back("E:\\" + name);
    }
    if (count > 0) run_.summary += std::to_string(count) + " image files; ";
  }

  // A picture of a few shapes, as the encoder writes it.
  std::string encoded_picture() {
    const int planes = one_of(std::vector<int>{1, 1, 1, 2, 3, 4, 8});
    encoder::PlanePicture picture(pick(1, 240), pick(1, 160), planes);
    const unsigned levels = 1u << planes;
    const int shapes = pick(0, 6);
    for (int s = 0; s < shapes; ++s) {
      const int x0 = pick(0, picture.width() - 1), y0 = pick(0, picture.height() - 1);
      const int x1 = pick(x0, picture.width() - 1), y1 = pick(y0, picture.height() - 1);
      const unsigned level = static_cast<unsigned>(pick(0, static_cast<int>(levels) - 1));
      for (int yy = y0; yy <= y1; ++yy) {
        for (int xx = x0; xx <= x1; ++xx) {
          if (planes == 1) {
            picture.set_bit(0, xx, yy, (xx + yy) % (s + 2) != 0);
          } else {
            picture.set_grey(xx, yy, level);
          }
        }
      }
    }
    encoder::EncodeOptions options;
    options.pattern_length = pick(1, 8);
    options.replication = chance(70);
    options.patterns = chance(70);
    options.pixel_width = pick(1, 3);
    options.pixel_height = pick(1, 3);
    const std::vector<std::uint8_t> bytes = encoder::encode_picture(picture, options);
    return std::string(bytes.begin(), bytes.end());
  }

  // A file of random runs behind a small header: runs that overrun their
  // lines, replication records, cut short, any pattern length.
  std::string image_of_runs() {
    encoder::ImageFileWriter out;
    encoder::ImageHeader header;
    header.planes = one_of(std::vector<int>{1, 1, 2, 3, 4, 5, 8});
    header.pattern_length = pick(0, 12);
    header.line_width = pick(1, 200);
    header.lines = pick(1, 120);
    header.pixel_width = pick(1, 4);
    header.pixel_height = pick(1, 4);
    header.header_words = pick(8, 12);
    header.grey = chance(50);
    out.header(header);
    const int runs = pick(0, 400);
    for (int r = 0; r < runs; ++r) {
      switch (pick(0, 4)) {
        case 0: out.solid(chance(50), pick(1, 60)); break;
        case 1: {
          std::vector<std::uint8_t> pattern(static_cast<std::size_t>(std::max(0, header.pattern_length)));
          for (auto& b : pattern) b = static_cast<std::uint8_t>(pick(0, 255));
          out.pattern(pick(1, 20), pattern);
          break;
        }
        case 2: {
          std::vector<std::uint8_t> bits(static_cast<std::size_t>(pick(1, 40)));
          for (auto& b : bits) b = static_cast<std::uint8_t>(pick(0, 255));
          out.bits(bits);
          break;
        }
        case 3: out.replication(pick(0, 20)); break;
        default: out.raw({static_cast<std::uint8_t>(pick(0, 255))}); break;
      }
    }
    return std::string(out.bytes().begin(), out.bytes().end());
  }

  void make_drawings() {
    const int count = pick(0, 3);
    for (int i = 0; i < count; ++i) {
      const std::string name = "DRAW" + std::to_string(i) + ".EPS";
      write_bytes(dir_ / "data" / name, drawing());
      drawings_.push_back("E:\\" + name);
    }
    if (count > 0) run_.summary += std::to_string(count) + " drawings; ";
  }

  // A small Level 1 drawing with a bounding box, in one of the forms that
  // programs write: plain, with the box at the end, behind the binary header
  // of encapsulated files for DOS; with the words the driver blanks out and
  // the set-up calls it redirects.
  std::string drawing() {
    const int llx = pick(-50, 300), lly = pick(-50, 300);
    const int urx = llx + pick(1, 600), ury = lly + pick(1, 600);
    const std::string box = std::to_string(llx) + " " + std::to_string(lly) + " " + std::to_string(urx) + " " +
                            std::to_string(ury);
    const bool atend = chance(20);
    std::string body = chance(50) ? "%!PS-Adobe-3.0 EPSF-3.0\n" : "%!PS-Adobe-2.0 EPSF-1.2\n";
    body += "%%BoundingBox: " + (atend ? std::string("(atend)") : box) + "\n%%Title: random drawing\n%%EndComments\n";
    if (chance(15)) body += "/showpage { } def\n";
    const int shapes = pick(1, 12);
    for (int s = 0; s < shapes; ++s) {
      const std::string px = std::to_string(pick(llx, urx)), py = std::to_string(pick(lly, ury));
      switch (pick(0, 7)) {
        case 0: body += "newpath " + px + " " + py + " moveto " + std::to_string(pick(llx, urx)) + " " + std::to_string(pick(lly, ury)) + " lineto stroke\n"; break;
        case 1: body += "gsave .5 setgray newpath " + px + " " + py + " " + std::to_string(pick(1, 80)) + " 0 360 arc fill grestore\n"; break;
        case 2: body += "/Helvetica findfont 12 scalefont setfont " + px + " " + py + " moveto (Drawn text) show\n"; break;
        case 3: body += "erasepage\n"; break;
        case 4: body += "initgraphics copypage\n"; break;
        case 5: body += "684 864 0 1 /letter YAXINIDOC 1 2549 2550 3300 false YAXMATINI\n"; break;
        case 6: body += std::string("% a comment with a \x04 and a \x1a byte\n"); break;
        default: body += "1 0 0 setrgbcolor newpath " + px + " " + py + " moveto 20 0 rlineto 0 20 rlineto closepath fill 0 setgray\n"; break;
      }
    }
    body += "showpage\n%%Trailer\n";
    if (atend) {
      // The box at the end is looked for in the last 1024 bytes only, and
      // only in a file of at least that size.
      body += "%" + std::string(static_cast<std::size_t>(pick(1000, 1200)), 'x') + "\n%%Trailer\n%%BoundingBox: " + box + "\n";
    }
    body += "%%EOF\n";
    if (!chance(15)) return body;
    // The binary header: the PostScript section, then a preview that is no
    // PostScript.
    std::string preview;
    for (int i = 0; i < 200; ++i) preview += static_cast<char>(pick(0, 255));
    return test::with_binary_header(body, preview);
  }

  // --- The script ---

  void add(std::int16_t opcode, Words int_in = {}, Words pts = {}, std::int16_t sub = 0) {
    ScriptCall c;
    c.opcode = opcode;
    c.sub_function = sub;
    c.int_in = std::move(int_in);
    c.pts_in = std::move(pts);
    // Now and then a count beyond what the driver reads: it takes its limit.
    if (chance(2)) c.int_count = static_cast<std::uint16_t>(std::max<std::size_t>(c.int_in.size(), 129 + static_cast<std::size_t>(pick(0, 500))));
    calls_.push_back(std::move(c));
  }

  void document(int number) {
    const std::string name = "DOC" + std::to_string(number) + ".PS";
    run_.documents.push_back(name);
    open(name);
    // Settings that only the prolog reads, before the first call that
    // writes it.
    const int settings = pick(0, 6);
    for (int i = 0; i < settings; ++i) prolog_setting();
    const int calls = pick(20, 150);
    for (int i = 0; i < calls; ++i) random_call();
    if (chance(70)) add(4);
    if (chance(30)) add(5, {}, {}, 20);
    add(2);
    // The document just closed may be placed into a later one.
    documents_written_.push_back(name);
  }

  void open(const std::string& name) {
    Words w(12, 0);
    for (int i = 1; i <= 9; ++i) w[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(pick(0, 30));
    w[5] = static_cast<std::int16_t>(one_of(std::vector<int>{1, 2, 14, 128, 7}));
    int page = pick(0, 100) < 60 ? 0 : pick(0, 70);
    if (chance(8)) page = 255;
    w[11] = static_cast<std::int16_t>(page << 8);
    for (std::int16_t c : words_of(name)) w.push_back(c);
    w.push_back(0);
    if (page == 255) {
      w.resize(103, 0);
      w[101] = static_cast<std::int16_t>(pick(100, 1700));
      w[102] = static_cast<std::int16_t>(pick(100, 1700));
      page_w_ = 3 * w[101];
      page_h_ = 3 * w[102];
    } else {
      page_w_ = 2550;
      page_h_ = 3300;
    }
    add(1, w);
  }

  void prolog_setting() {
    switch (pick(0, 7)) {
      case 0: define_font(); break;
      case 1:
        if (chance(50)) {
          std::swap(page_w_, page_h_);
          add(5, {static_cast<std::int16_t>(pick(1, 3))}, {}, 27);
        } else {
          add(5, {0}, {}, 27);
        }
        break;
      case 2: add(5, {static_cast<std::int16_t>(pick(-1, 3))}, {}, 28); break;
      case 3: add(5, {any_word()}, {}, 29); break;
      case 4: add(5, {static_cast<std::int16_t>(one_of(std::vector<int>{50, 55, 51, 0})), static_cast<std::int16_t>(chance(80) ? 0 : 1)}, {}, 31); break;
      case 5: add(119); break;
      case 6: add(5, {}, {}, 12374); break;
      default: define_font(); break;
    }
  }

  // Escape 26: a font with an outline file, a resident one, or one whose
  // name no printer would take.
  void define_font() {
    const std::int16_t face = static_cast<std::int16_t>(500 + pick(0, 20));
    Words w = {static_cast<std::int16_t>(chance(15) ? 128 : 0), face, 0, static_cast<std::int16_t>(pick(0, 5)),
               static_cast<std::int16_t>(chance(20) ? 1 : 0)};
    const int roll = pick(1, 100);
    if (roll <= 60 && !font_files_.empty()) {
      const FontFile& font = one_of(font_files_);
      for (std::int16_t c : words_of(font.ps_name + "/" + font.base)) w.push_back(c);
    } else if (roll <= 80) {
      for (std::int16_t c : words_of(one_of(std::vector<std::string>{"Times-Bold", "Symbol", "NoSuchFont", "Courier"}))) w.push_back(c);
    } else {
      for (std::int16_t c : words_of(one_of(std::vector<std::string>{"Times Bold Wide", "Bad(Name", "A%B", "x\x01y"}))) w.push_back(c);
    }
    if (chance(50)) w.push_back(0);
    faces_.push_back(face);
    add(5, w, {}, 26);
  }

  // A face: the host's own fonts more often than the printer's.
  std::int16_t face() {
    if (!faces_.empty() && chance(60)) return one_of(faces_);
    return one_of(std::vector<std::int16_t>{1, 2, 14, 128, 3, 999});
  }

  void random_call() {
    const int roll = pick(0, 99);
    if (roll < 14) return drawing_call();
    if (roll < 26) return text_call();
    if (roll < 44) return attribute_call();
    if (roll < 50) return primitive_call();
    if (roll < 58) return page_call();
    if (roll < 64) return alpha_call();
    if (roll < 68 && !images_.empty()) return image_call();
    if (roll < 71 && (!drawings_.empty() || !documents_written_.empty())) return include_call();
    if (roll < 75) return colour_call();
    if (roll < 79) return clip_call();
    if (roll < 84) return setting_call();
    if (roll < 88) return nothing_call();
    return attribute_call();
  }

  void drawing_call() {
    switch (pick(0, 9)) {
      case 0: add(6, {}, points(point_count(40))); break;
      case 1: add(7, {}, points(point_count(40))); break;
      case 2: add(9, {}, points(point_count(30))); break;
      case 3: add(114, {}, points(2)); break;
      case 4: subpaths(136); break;
      case 5: subpaths(137); break;
      case 6: curved(138); break;
      case 7: curved(139); break;
      case 8: add(6, {}, points(chance(50) ? 2 : 1)); break;
      default: {
        Words p = points(1);
        p.push_back(p[0]);
        p.push_back(p[1]);
        add(6, {}, p);  // two equal points: a dot
        break;
      }
    }
  }

  // Sub-path boundaries as the host gives them: the index of each
  // sub-path's last point times two, last boundary first.
  void subpaths(std::int16_t opcode) {
    const int n = point_count(60);
    Words bounds(static_cast<std::size_t>(pick(0, 6)));
    for (auto& b : bounds) b = static_cast<std::int16_t>(2 * pick(-2, n + 2));
    std::sort(bounds.begin(), bounds.end(), std::greater<>());
    if (chance(10)) std::shuffle(bounds.begin(), bounds.end(), random_);
    add(opcode, bounds, points(n));
  }

  void curved(std::int16_t opcode) {
    const int n = point_count(40);
    Words flags(static_cast<std::size_t>((n + 1) / 2));
    for (auto& f : flags) f = static_cast<std::int16_t>(pick(0, 3) | pick(0, 3) << 8);
    if (chance(10)) flags.resize(flags.size() / 2);
    add(opcode, flags, points(n));
  }

  void text_call() {
    switch (pick(0, 4)) {
      case 0:
      case 1: add(8, text(chance(90) ? 40 : 128), points(1)); break;
      case 2: {
        Words w = {any_word(), any_word()};
        for (std::int16_t c : text(chance(90) ? 60 : 126)) w.push_back(c);
        Words p = points(1);
        p.push_back(static_cast<std::int16_t>(chance(90) ? pick(0, 2000) : any_word()));
        p.push_back(0);
        add(11, w, p, 10);
        break;
      }
      default: {
        const Words w = text(chance(90) ? 30 : 128);
        Words p = points(1);
        for (std::size_t i = 1; i < std::max<std::size_t>(w.size(), 1); ++i) {
          p.push_back(static_cast<std::int16_t>(chance(95) ? pick(-50, 1500) : any_word()));
          p.push_back(0);
        }
        add(11, w, p, 11);
        break;
      }
    }
  }

  void attribute_call() {
    switch (pick(0, 25)) {
      case 0: add(12, {}, {0, static_cast<std::int16_t>(chance(90) ? pick(1, 400) : any_word())}); break;
      case 1: add(13, {field(-3600, 3600)}); break;
      case 2: add(15, {field(1, 7)}); break;
      case 3: add(16, {}, {static_cast<std::int16_t>(chance(90) ? pick(-2, 60) : pick(60, 400)), 0}); break;
      case 4: add(17, {field(0, 15)}); break;
      case 5: add(18, {field(1, 8)}); break;
      case 6: add(19, {}, {0, field(32, 1500)}); break;
      case 7: add(20, {field(0, 15)}); break;
      case 8: add(21, {face()}); break;
      case 9: add(22, {field(0, 15)}); break;
      case 10: add(23, {field(0, 4)}); break;
      case 11: add(24, {field(1, 24)}); break;
      case 12: add(25, {field(0, 15)}); break;
      case 13: add(32, {field(0, 3)}); break;
      case 14: add(39, {field(0, 2), field(0, 5)}); break;
      case 15: add(104, chance(50) ? Words{field(-1, 1)} : Words{field(-1, 1), field(0, 1)}); break;
      case 16: add(106, {field(0, 15)}); break;
      case 17: add(107, chance(70) ? Words{field(1, 100)} : Words{field(0, 400), field(0, 99)}); break;
      case 18: add(108, {field(0, 2), field(0, 2)}); break;
      case 19: {
        Words w(static_cast<std::size_t>(chance(80) ? 16 : pick(0, 15)));
        for (auto& v : w) v = any_word();
        add(112, w);
        break;
      }
      case 20: add(113, {any_word()}); break;
      case 21: add(133, {field(0, 1000)}); break;
      case 22: add(134, {field(-3600, 3600)}); break;
      case 23: add(102, {static_cast<std::int16_t>(pick(0, 1))}); break;
      case 24: add(5, {}, {static_cast<std::int16_t>(pick(-5, 300)), static_cast<std::int16_t>(pick(-5, 300))}, 18501); break;
      default: add(14, {field(0, 15), field(0, 1000), field(0, 1000), field(0, 1000)}); break;
    }
  }

  void colour_call() {
    const std::int16_t kind = static_cast<std::int16_t>(one_of(std::vector<int>{17, 20, 22, 25, 17, 20, 22, 25, 18}));
    add(5, {kind, field(0, 1000), field(0, 1000), field(0, 1000), field(0, 1000)}, {}, 18500);
  }

  void primitive_call() {
    const std::int16_t sub = static_cast<std::int16_t>(pick(0, 15));
    const Words angles = {field(-3600, 3600), field(-3600, 3600)};
    const auto radius = [this] { return static_cast<std::int16_t>(chance(90) ? pick(-5, 800) : any_word()); };
    switch (sub) {
      case 1:
      case 8:
      case 9: add(11, {}, points(2), sub); break;
      case 2:
      case 3: {
        Words p = points(3);
        p.push_back(radius());
        p.push_back(0);
        add(11, angles, p, sub);
        break;
      }
      case 4: {
        Words p = points(2);
        p.push_back(radius());
        p.push_back(0);
        add(11, {}, p, sub);
        break;
      }
      case 5:
      case 6:
      case 7: {
        Words p = points(1);
        p.push_back(radius());
        p.push_back(radius());
        add(11, sub == 5 ? Words{} : angles, p, sub);
        break;
      }
      case 12:
      case 13: {
        const int n = point_count(30);
        Words flags(static_cast<std::size_t>((n + 1) / 2));
        for (auto& f : flags) f = static_cast<std::int16_t>(pick(0, 3) | pick(0, 3) << 8);
        add(11, flags, points(n), sub);
        break;
      }
      default: add(11, {any_word(), any_word()}, points(pick(0, 4)), sub); break;  // text, or nothing
    }
  }

  void page_call() {
    switch (pick(0, 6)) {
      case 0:
      case 1: add(4); add(5, {}, {}, 20); break;
      case 2: add(4); add(3); break;
      case 3: add(5, {}, {}, 22); break;
      case 4: add(3); break;
      case 5: add(4); break;
      default: add(5, {}, {}, 24); break;
    }
  }

  void alpha_call() {
    if (chance(20)) {
      add(5, {}, {0, y(), 0, y()}, 21);
      return;
    }
    Words w;
    const int n = pick(0, 160);
    const char commands[] = "0123456789CDEFWXYZA?";
    for (int i = 0; i < n; ++i) {
      switch (pick(0, 11)) {
        case 0: w.push_back(18); w.push_back(commands[pick(0, 19)]); break;
        case 1: w.push_back(10); break;
        case 2: w.push_back(13); break;
        case 3: w.push_back(9); break;
        case 4: if (chance(10)) w.push_back(12); break;
        case 5: w.push_back(character()); break;
        default: w.push_back(static_cast<std::int16_t>(pick(32, 126))); break;
      }
    }
    if (chance(5)) w.push_back(18);
    add(5, w, {}, 25);
  }

  void image_call() {
    if (chance(15)) {
      add(5, {field(0, 4), any_word(), any_word()}, {}, 32);
      return;
    }
    Words w = {static_cast<std::int16_t>(pick(0, 1)), static_cast<std::int16_t>(pick(0, 1)),
               static_cast<std::int16_t>(pick(0, 1)), field(0, 2), field(0, 2)};
    for (std::int16_t c : words_of(chance(90) ? one_of(images_) : "E:\\MISSING.IMG")) w.push_back(c);
    const std::int16_t x1 = x(), y1 = y();
    Words p = {x1, y1, static_cast<std::int16_t>(std::clamp(x1 + pick(-20, 1200), -32768, 32767)),
               static_cast<std::int16_t>(std::clamp(y1 + pick(-20, 1200), -32768, 32767))};
    add(5, w, p, 23);
  }

  void include_call() {
    std::string name;
    if (!documents_written_.empty() && chance(25)) {
      name = one_of(documents_written_);
    } else if (!drawings_.empty()) {
      name = one_of(drawings_);
    } else {
      return;
    }
    Words w = {static_cast<std::int16_t>(chance(95) ? 1 : 0), static_cast<std::int16_t>(pick(0, 1)), 0};
    for (std::int16_t c : words_of(name)) w.push_back(c);
    const std::int16_t x1 = x(), y1 = y();
    Words p = {x1, y1, static_cast<std::int16_t>(std::clamp(x1 + pick(-20, 1500), -32768, 32767)),
               static_cast<std::int16_t>(std::clamp(y1 + pick(-20, 1500), -32768, 32767))};
    add(5, w, p, 30);
  }

  void clip_call() { add(129, {static_cast<std::int16_t>(chance(70) ? 1 : 0)}, points(2)); }

  void setting_call() {
    if (chance(40)) return define_font();  // after the prolog: no entry in the font array
    prolog_setting();
  }

  // Opcodes, escapes and primitives that do nothing.
  void nothing_call() {
    const std::int16_t opcode = static_cast<std::int16_t>(one_of(std::vector<int>{10, 26, 31, 33, 38, 100, 101, 103, 105, 109, 115, 120, 128, 130, 135, 0, -1, 40, 99, 140, 5, 11}));
    std::int16_t sub = 0;
    if (opcode == 5) sub = static_cast<std::int16_t>(one_of(std::vector<int>{0, 19, 33, 18499, 18502, -1}));
    if (opcode == 11) sub = static_cast<std::int16_t>(one_of(std::vector<int>{0, 14, -1, 100}));
    add(opcode, {any_word(), any_word()}, points(pick(0, 3)), sub);
  }

  std::mt19937 random_;
  fs::path dir_;
  RandomRun run_;
  std::vector<ScriptCall> calls_;
  std::vector<FontFile> font_files_;
  std::vector<std::int16_t> pfi_faces_;
  std::vector<std::int16_t> faces_;
  std::vector<std::string> images_;
  std::vector<std::string> drawings_;
  std::vector<std::string> documents_written_;
  int page_w_ = 2550;
  int page_h_ = 3300;
};

}  // namespace

RandomRun make_random_run(std::uint32_t seed, const fs::path& dir) { return RunMaker(seed, dir).make(); }

std::vector<std::uint32_t> random_run_seeds(std::uint32_t default_count) {
  std::uint32_t first = 0;
  std::uint32_t last = default_count - 1;
  if (const char* range = std::getenv("PSDRV_RANDOM_RUNS"); range != nullptr && *range != '\0') {
    const std::string text = range;
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos) {
      last = static_cast<std::uint32_t>(std::stoul(text)) - 1;
    } else {
      first = static_cast<std::uint32_t>(std::stoul(text.substr(0, dash)));
      last = static_cast<std::uint32_t>(std::stoul(text.substr(dash + 1)));
    }
  }
  std::vector<std::uint32_t> seeds;
  for (std::uint32_t s = first; s <= last; ++s) seeds.push_back(s);
  return seeds;
}

}  // namespace psdrv::host
