// A large generated script through psdrv: thousands of calls of every kind
// (paths of up to 2048 points, numbers across the whole word range, colours,
// fills, primitives, clipping, graphic and alpha text in resident and
// downloaded fonts, images in every form, included files), lines longer
// than any read block, comments, CR LF line ends. The documents it makes
// are fixed by their length and hash: any change to a byte the driver
// writes for these calls, or to how the host reads them, shows here. The
// driver directory is the test's own, with a preamble of one line, so that
// only the driver's own text is measured.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "image_file_writer.h"
#include "plane_picture.h"
#include "psdrv_fixture.h"

namespace psdrv::host {
namespace {

namespace fs = std::filesystem;

// splitmix64: the same stream on every machine and library.
class Rng {
 public:
  // Two generators with the same seed give the same stream, and next() adds its constant before
  // mixing, so a seed of 0 works too.
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    // The state moves on by a constant and wraps modulo 2^64; the mixing below works on a copy and
    // does not feed back into it.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // An integer from lo to hi, both included.
  int in(int lo, int hi) {
    // Needs lo <= hi: with hi = lo - 1 the divisor would be 0. The widest range drawn here, -32768
    // to 32767, gives the divisor 65536. As an example, in(-5, 80) takes the draw modulo 86 and
    // adds -5.
    return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  // Takes one draw whatever the percentage, so changing a percentage leaves this draw in place;
  // what follows shifts only if the other branch draws a different number of times.
  bool chance(int percent) { return in(0, 99) < percent; }

 private:
  std::uint64_t state_;
};

// The length of the input is not mixed in, which is why the test compares lengths beside hashes.
// An empty string gives the start value unchanged.
std::uint64_t fnv1a(const std::string& bytes) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  for (char c : bytes) {
    // Without the cast, a byte from 0x80 up would be sign-extended where char is signed, and the
    // hash would differ between platforms.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

// The calls of the script, written as a host would write them.
class ScriptMaker {
 public:
  // The whole text follows from the seed and the sequence of calls made on this object. One draw
  // more or less anywhere changes everything after it, and with that the fixed lengths and hashes
  // in the test.
  explicit ScriptMaker(std::uint64_t seed) : rng_(seed) {}

  const std::string& text() const { return text_; }

  // Takes two draws of its own, one for the comment and one for the line end, so even a fixed line
  // such as an open call moves the stream.
  void line(const std::string& text) {
    text_ += text;
    // Some lines end in CR LF, some carry a comment.
    if (rng_.chance(3)) text_ += "  # a comment with \"quotes\" and , commas";
    text_ += rng_.chance(10) ? "\r\n" : "\n";
  }

  // A number as the script may write it: decimal, or hex for the
  // non-negative ones now and then.
  std::string number(int value) {
    // A negative value stops at the first test and takes no draw, so the number of draws depends
    // on the values as well as on their count.
    if (value >= 0 && rng_.chance(5)) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      std::string hex;
      // Digits come out lowest first and are put in front: 300 gives C, then 2, then 1, so
      // "0x12C". The test for an empty string lets 0 produce one digit, "0x0".
      for (unsigned v = static_cast<unsigned>(value); v != 0 || hex.empty(); v >>= 4) {
        hex.insert(hex.begin(), kHex[v & 15]);
      }
      return "0x" + hex;
    }
    return std::to_string(value);
  }

  // Writes the values in order, each with its own choice of decimal or hex. An empty vector gives
  // an empty string, so a call may carry a bare "int=".
  std::string list(const std::vector<int>& values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i != 0) out += ',';
      out += number(values[i]);
    }
    return out;
  }

  // A coordinate: mostly on the page, now and then anywhere in a word.
  int coordinate(int page) { return rng_.chance(2) ? rng_.in(-32768, 32767) : rng_.in(-50, page + 50); }

  // Gives x then y for each point, so points(2) is four numbers. The ranges centre on 2550 by 3300
  // in both documents, the landscape one included.
  std::string points(int count) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i) {
      values.push_back(coordinate(2550));
      values.push_back(coordinate(3300));
    }
    return "pts=" + list(values);
  }

  // A string of bytes 1 to 255 with every escape the script knows.
  std::string quoted_text(int length) {
    // The length counts bytes of the text, not characters of the script, where one byte can take
    // up to four. positioned_text relies on this to match its characters to its positions. A '#'
    // goes in unescaped, so the reader must not take it for a comment inside quotes.
    std::string out = "\"";
    for (int i = 0; i < length; ++i) {
      // The second range starts at 1, so a zero byte does not occur in the text.
      const int c = rng_.chance(80) ? rng_.in(32, 126) : rng_.in(1, 255);
      if (c == '\\') {
        out += "\\\\";
      } else if (c == '"') {
        out += "\\\"";
      } else if (c == '\n') {
        out += "\\n";
      } else if (c == '\r') {
        out += "\\r";
      } else if (c == '\t') {
        out += "\\t";
      } else if (c < 32 || c > 126) {
        static constexpr char kHex[] = "0123456789abcdef";
        out += "\\x";
        // Two digits are written even for small bytes: 7 becomes \x07 and 200 becomes \xc8. Values
        // stay at or below 255, so both indices stay within the table.
        out += kHex[c >> 4];
        out += kHex[c & 15];
      } else {
        out += static_cast<char>(c);
      }
    }
    return out + "\"";
  }

  // Where one line takes several draws, each is made in a statement of its
  // own: the order in which a + b evaluates its operands is the compiler's,
  // and the script must be the same under every compiler.
  void random_call() {
    // All 30 numbers are equally likely, so a call with several labels comes up more often:
    // polylines and markers have three in thirty, graphic text two. The default stands for 29
    // alone.
    switch (rng_.in(0, 29)) {
      case 0:
      case 1:
      case 2: {
        // The inner chance is drawn before the count whose upper limit it sets, so this nesting
        // has a fixed order. A count of 1 is possible and gives a path of a single point.
        const int n = rng_.chance(3) ? 2048 : rng_.in(1, rng_.chance(20) ? 400 : 40);
        const std::string pts = points(n);
        line(std::string(rng_.chance(80) ? "polyline " : "polymarker ") + pts);
        break;
      }
      case 3: {
        const int n = rng_.in(2, 300);
        std::vector<int> ends;
        // The ends rise by at least 2, stay below n and number at most 100. They are stored
        // doubled, as the place of the point's x in the list: with n = 30, ends 7 and 20 become 14
        // and 40. If n is small and the first draw is not below it, the list is empty.
        for (int end = rng_.in(0, 20); end < n && ends.size() < 100; end += rng_.in(2, 40)) {
          ends.push_back(2 * end);
        }
        const std::string ends_list = list(ends);
        const std::string pts = points(n);
        line(std::string(rng_.chance(50) ? "polyline_with_subpaths " : "fill_area_with_subpaths ") + pts +
             " int=" + ends_list);
        break;
      }
      case 4:
        line("fill_area " + points(rng_.in(1, rng_.chance(10) ? 2048 : 30)));
        break;
      case 5:
        line("set_line_width pts=" + number(rng_.in(-5, 80)) + ",0");
        line("set_line_type int=" + number(rng_.in(0, 9)));
        break;
      case 6:
      {
        // The end style is drawn first though it is written second. Swapping these two statements
        // would exchange the values and change the script.
        const std::string end = number(rng_.in(0, 3));
        const std::string start = number(rng_.in(0, 3));
        line("set_line_end_styles int=" + start + "," + end);
      }
        line("set_user_line_style int=" + number(rng_.in(0, 65535)));
        break;
      case 7: {
        static const char* const kColourCalls[] = {"set_line_colour_index", "set_marker_colour_index",
                                                   "set_text_colour_index", "set_fill_colour_index"};
        // Indices -1 and 17 lie just outside the 0 to 16 that set_colour_representation draws
        // below.
        const std::string index = number(rng_.in(-1, 17));
        line(std::string(kColourCalls[rng_.in(0, 3)]) + " int=" + index);
        break;
      }
      case 8:
        // The draws inside the braces are safe in one expression, because C++ evaluates a braced
        // list from left to right. All four values are drawn before list() takes its own draws for
        // the number format. The components run 100 past 0 and 1000 on both sides.
        line("set_colour_representation int=" +
             list({rng_.in(0, 16), rng_.in(-100, 1100), rng_.in(-100, 1100), rng_.in(-100, 1100)}));
        break;
      case 9: {
        static const int kKinds[] = {17, 20, 22, 25, 3};
        // Five words are written whatever the kind, so the number of draws does not depend on it.
        line("set_direct_colour int=" + list({kKinds[rng_.in(0, 4)], rng_.in(-32768, 32767),
                                              rng_.in(0, 1000), rng_.in(0, 1000), rng_.in(-2000, 3000)}));
        break;
      }
      case 10:
        line("set_fill_interior_style int=" + number(rng_.in(0, 5)));
        line("set_fill_style_index int=" + number(rng_.in(0, 26)));
        if (rng_.chance(30)) line("set_fill_tint int=" + number(rng_.in(-10, 1010)));
        if (rng_.chance(30)) line("set_fill_pattern_rotation int=" + number(rng_.in(-900, 3700)));
        if (rng_.chance(30)) line("set_fill_perimeter_visibility int=" + number(rng_.in(0, 1)));
        break;
      case 11: {
        std::vector<int> words;
        // These words cover the unsigned range, while coordinates use the signed one: 40000
        // appears as 40000 or 0x9C40, not as a negative number.
        for (int i = 0; i < 16; ++i) words.push_back(rng_.in(0, 65535));
        line("set_user_fill_pattern int=" + list(words));
        break;
      }
      case 12:
      {
        // The two corners are independent draws in no particular order, so the second may lie left
        // of or above the first.
        const std::string corners = points(2);
        line(std::string(rng_.chance(50) ? "bar " : "filled_rectangle ") + corners);
        break;
      }
      case 13:
        line("circle pts=" + list({coordinate(2550), coordinate(3300), 0, 0, rng_.in(-10, 2000), 0}));
        line("ellipse pts=" + list({coordinate(2550), coordinate(3300), rng_.in(0, 1500), rng_.in(0, 1500)}));
        break;
      case 14: {
        // The four calls below share this text and the centre, while each draws its own radius or
        // radii. The two angles are not sorted, may be negative or equal, and may be more than
        // 3600 apart.
        const std::string angles = " int=" + list({rng_.in(-3600, 7200), rng_.in(-3600, 7200)});
        const std::string centre_y = number(coordinate(3300));
        const std::string centre = number(coordinate(2550)) + "," + centre_y;
        line("circular_arc pts=" + centre + ",0,0,0,0," + number(rng_.in(0, 1500)) + ",0" + angles);
        line("circular_pie pts=" + centre + ",0,0,0,0," + number(rng_.in(0, 1500)) + ",0" + angles);
        line("elliptical_arc pts=" + centre + "," + list({rng_.in(0, 900), rng_.in(0, 900)}) + angles);
        line("elliptical_pie pts=" + centre + "," + list({rng_.in(0, 900), rng_.in(0, 900)}) + angles);
        break;
      }
      case 15:
      {
        const std::string corners = points(2);
        line(std::string(rng_.chance(50) ? "rounded_rectangle " : "filled_rounded_rectangle ") + corners);
        break;
      }
      case 16: {
        const int n = rng_.in(1, 60);
        std::vector<int> flags;
        // One word goes with each group of eight points begun: 8 points give one word, 9 give two
        // and 60 give eight.
        for (int i = 0; i < (n + 7) / 8; ++i) flags.push_back(rng_.in(0, 65535));
        const std::string flag_list = list(flags);
        const std::string pts = points(n);
        line(std::string(rng_.chance(50) ? "curved_outline " : "curved_fill_area ") + pts + " int=" + flag_list);
        break;
      }
      case 17:
      {
        const std::string corners = points(2);
        line("set_clipping int=" + number(rng_.in(0, 1)) + " " + corners);
        break;
      }
      case 18: {
        // Faces 200 to 202 are the ones make_driver_dir configures; the other numbers have no font
        // line there. Faces 203 and 204, which large_script defines, are not in this table.
        static const int kFaces[] = {1, 2, 14, 128, 200, 201, 202, 3, 99};
        line("set_text_face int=" + number(kFaces[rng_.in(0, 8)]));
        line("set_text_effects int=" + number(rng_.in(0, 15)));
        break;
      }
      case 19:
        // Half of these calls set the height in points; the other half is split evenly between the
        // two forms below.
        if (rng_.chance(50)) {
          line("set_character_height_points int=" + number(rng_.in(-2, 150)));
        } else if (rng_.chance(50)) {
          line("set_character_height pts=0," + number(rng_.in(-10, 900)));
        } else {
          line("set_text_size pts=" + list({rng_.in(0, 500), rng_.in(0, 500)}));
        }
        break;
      case 20:
        line("set_text_baseline_rotation int=" + number(rng_.in(-3600, 3600)));
        line("set_text_alignment int=" + list({rng_.in(0, 3), rng_.in(0, 6)}));
        break;
      case 21:
      case 22:
      {
        const std::string text = quoted_text(rng_.in(0, 120));
        line("graphic_text pts=" + list({coordinate(2550), coordinate(3300)}) + " int=" + text);
        break;
      }
      case 23:
      {
        const std::string text = quoted_text(rng_.in(0, 100));
        const std::string flags = list({rng_.in(0, 1), rng_.in(0, 1)});
        line("justified_text pts=" + list({coordinate(2550), coordinate(3300), rng_.in(-100, 2500), 0}) +
             " int=" + flags + "," + text);
        break;
      }
      case 24: {
        const int n = rng_.in(1, 60);
        // The first pair is a place on or near the page and the other n - 1 pairs are small steps,
        // so there are n pairs for the n bytes of the text.
        std::vector<int> positions = {coordinate(2550), coordinate(3300)};
        for (int i = 1; i < n; ++i) {
          positions.push_back(rng_.in(-200, 200));
          positions.push_back(rng_.in(-200, 200));
        }
        const std::string text = quoted_text(n);
        line("positioned_text pts=" + list(positions) + " int=" + text);
        break;
      }
      case 25: {
        // Builds a comma-separated mix of numbers and strings in one list. Twelve strings of 80
        // would make 960 bytes, far beyond the 128 words mentioned at long_lines.
        std::string items;
        const int n = rng_.in(1, 12);
        for (int i = 0; i < n; ++i) {
          if (!items.empty()) items += ',';
          const int kind = rng_.in(0, 5);
          if (kind == 0) {
            static constexpr char kCommands[] = "0123456789XYZWCDxyz";
            items += "18,\"";
            // The table holds 19 characters, so 18 is the last index before its terminating zero.
            items += kCommands[rng_.in(0, 18)];
            items += '"';
          } else if (kind == 1) {
            // Half of these are a carriage return and line feed, four in ten a tab and one in ten
            // a form feed.
            items += rng_.chance(50) ? "13,10" : (rng_.chance(80) ? "9" : "12");
          } else {
            items += quoted_text(rng_.in(1, 80));
          }
        }
        line("alpha_text_output int=" + items);
        if (rng_.chance(5)) line("alpha_skip_window " + points(2));
        break;
      }
      case 26: {
        // make_images writes a file for each name but NONE, so some calls ask for a picture that
        // does not exist. The run must still end with status 0.
        static const char* const kImages[] = {"BW1", "BW4", "GREY2", "GREY4", "GREY8", "COLOUR3", "COLOUR4", "NONE"};
        const std::string area = list({rng_.in(0, 2000), rng_.in(0, 2800), rng_.in(100, 2549), rng_.in(100, 3299)});
        const char* const image = kImages[rng_.in(0, 7)];
        // Four backslashes here are two in the script, which its quoting reads as one: E:\BW1.IMG.
        // Drive E is the files directory given by run_script.
        line("bit_image int=" + list({rng_.in(0, 1), rng_.in(0, 1), rng_.in(0, 1), rng_.in(0, 2), rng_.in(0, 2)}) +
             ",\"E:\\\\" + image + ".IMG\" pts=" + area);
        if (rng_.chance(10)) {
          line("set_bit_image_values int=" + list({rng_.in(0, 4), rng_.in(-1, 300), rng_.in(0, 300)}));
        }
        break;
      }
      case 27: {
        static const char* const kFiles[] = {"PLAIN.PS", "BINARY.EPS", "ATEND.PS"};
        const std::string corners = points(2);
        const char* const file = kFiles[rng_.in(0, 2)];
        line("include_postscript_file int=" + list({rng_.in(0, 3) == 0 ? 0 : 1, rng_.in(0, 1), 0}) +
             ",\"E:\\\\" + file + "\" " + corners);
        break;
      }
      case 28:
        // The update is left out in four cases of ten, so pages are also advanced or cleared
        // without one.
        if (rng_.chance(60)) line("update_workstation");
        line(rng_.chance(70) ? "form_advance" : (rng_.chance(50) ? "clear_workstation" : "form_advance_22"));
        break;
      default:
        // These calls ask rather than draw; what they return is measured through the hash of the
        // replies.
        line(rng_.chance(50) ? "extended_inquiry" : "inquire_alpha_text_page");
        break;
    }
  }

  // Lines longer than any block the host reads: the driver takes only its
  // 128 words, but the script must be read whole.
  void long_lines() {
    // Each number takes at least two characters and a comma, so this one line is over 100,000
    // characters long.
    std::vector<int> words;
    for (int i = 0; i < 40000; ++i) words.push_back(rng_.in(32, 126));
    line("graphic_text pts=500,500 int=" + list(words));
    line("# " + std::string(150000, 'c'));
    // The stated count of 4000 is larger than the 2048 points that follow.
    line("polyline npts=4000 " + points(2048));
  }

  Rng& rng() { return rng_; }

 private:
  Rng rng_;
  std::string text_;
};

// Two documents: a letter page in portrait, then a legal page in landscape
// with copies and fonts defined before the first drawing.
std::string large_script(std::uint64_t seed, int calls) {
  // One maker serves both documents, so the second continues the stream of the first, and a change
  // in the first alters the second as well.
  ScriptMaker maker(seed);
  maker.line("# generated: every kind of call, seed " + std::to_string(seed));
  maker.line("open_workstation ctl6=1 int=1,1,1,1,1,1,1,1,1,2,0,0x0000,\"DOC.PS\",0");
  maker.line("define_font int=0,203,0,0,0,\"YaxTestC/TESTA\"");
  for (int i = 0; i < calls; ++i) {
    maker.random_call();
    // With 6000 calls the long lines come once, after the call with index 2000, so that ordinary
    // calls follow them and would show a reader that lost its place.
    if (i == calls / 3) maker.long_lines();
  }
  maker.line("update_workstation");
  maker.line("close_workstation");
  // The tenth word is 3 here and 2 in the first open; that is what changes the paper. Landscape
  // comes from the orientation call below.
  maker.line("open_workstation ctl6=1 int=1,1,1,1,1,1,1,1,1,3,0,0x0000,\"DOC.PS\",0");
  maker.line("set_orientation int=1");
  maker.line("set_copies int=3");
  maker.line("define_font int=1,204,1,0,0,\"Times-Roman\"");
  // A quarter of the count: 6000 calls in the first document are followed by 1500 here.
  for (int i = 0; i < calls / 4; ++i) maker.random_call();
  maker.line("update_workstation");
  maker.line("close_workstation");
  return maker.text();
}

void put_bytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  write_file(path, std::string(bytes.begin(), bytes.end()));
}

// The image files of the script: pictures of stripes, blocks and noise in
// 1 to 8 planes; the colour ones without the grey flag.
void make_images(const fs::path& dir) {
  // The seed is separate from the script's, so both cases use the same pictures. The generator is
  // shared by reference, so the noise in a picture depends on those made before it, and reordering
  // the calls below changes the files.
  Rng rng(77);
  const auto picture = [&rng](int width, int height, int planes) {
    encoder::PlanePicture p(width, height, planes);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Every third band of 16 rows is noise: rows 32 to 47, then 80 to 95. In the other bands
        // the level steps by one each 24 columns and each 40 rows, modulo the number of levels;
        // with one plane, x = 30 and y = 50 give (1 + 1) % 2 = 0.
        const bool noise = (y / 16) % 3 == 2;
        const unsigned level = noise ? static_cast<unsigned>(rng.in(0, (1 << planes) - 1))
                                     : static_cast<unsigned>(((x / 24) + (y / 40)) % (1 << planes));
        p.set_grey(x, y, level);
      }
    }
    return p;
  };
  const auto colour = [](std::vector<std::uint8_t> bytes) {
    // Words are stored high byte first, so byte 17 is the low half of word 8. The other bits stay
    // as they are, and the change is made on the lambda's own copy.
    bytes[17] = static_cast<std::uint8_t>(bytes[17] & ~1u);  // word 8: no grey flag
    return bytes;
  };
  put_bytes(dir / "BW1.IMG", encoder::encode_picture(picture(301, 120, 1)));
  encoder::EncodeOptions patterned;
  patterned.pattern_length = 4;
  patterned.pixel_width = 2;
  put_bytes(dir / "BW4.IMG", encoder::encode_picture(picture(640, 90, 1), patterned));
  put_bytes(dir / "GREY2.IMG", encoder::encode_picture(picture(123, 80, 2)));
  put_bytes(dir / "GREY4.IMG", encoder::encode_picture(picture(257, 60, 4)));
  put_bytes(dir / "GREY8.IMG", encoder::encode_picture(picture(99, 70, 8)));
  put_bytes(dir / "COLOUR3.IMG", colour(encoder::encode_picture(picture(77, 40, 3))));
  put_bytes(dir / "COLOUR4.IMG", colour(encoder::encode_picture(picture(160, 50, 4))));
}

// The included files: plain text, the binary header of Encapsulated
// PostScript, and a bounding box at the end.
void make_included_files(const fs::path& dir) {
  std::string body;
  for (int i = 0; i < 200; ++i) {
    // The height repeats within 0 to 99: i = 40 gives "40 20 moveto". From i = 191 on, the stroke
    // runs past the 200 of the box in PLAIN.PS.
    body += std::to_string(i) + " " + std::to_string(i * 3 % 100) + " moveto 10 0 rlineto stroke\n";
  }
  // The byte 0x1A is the old DOS end-of-file mark. In ATEND.PS the trailer with the real bounding
  // box comes after it.
  body += "showpage\n\x1a";
  write_file(dir / "PLAIN.PS", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 200 100\n" + body);
  write_file(dir / "ATEND.PS", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: (atend)\n" + body +
                                   "%%Trailer\n%%BoundingBox: 10 20 300 90\n");
  // The header lines here end in a bare CR while the body keeps LF, so one file holds both line
  // ends.
  const std::string ps = "%!PS-Adobe-3.0 EPSF-3.0\r%%BoundingBox: 5 5 50 80\r" + body;
  std::string binary = "\xC5\xD0\xD3\xC6";
  const auto put32 = [&binary](std::uint32_t v) {
    // The header stores numbers low byte first: 30 becomes 1E 00 00 00.
    for (int i = 0; i < 4; ++i) binary += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  // The PostScript starts at byte 30: 4 bytes of signature, 8 for its offset and length, 16 for
  // the four zeros and 2 for the checksum. A change to any of these parts must change this number
  // too.
  put32(30);
  put32(static_cast<std::uint32_t>(ps.size()));
  // Offset and length of the two optional preview sections; zeros mean there are none. The FFFF
  // after them says that the checksum is to be ignored.
  for (int i = 0; i < 4; ++i) put32(0);
  binary += "\xFF\xFF";
  // The 300 extra bytes lie beyond the length given in the header, so a reader that copied to the
  // end of the file would add them to the document.
  write_file(dir / "BINARY.EPS", binary + ps + std::string(300, '\x07'));
}

// A driver directory of its own: a one-line preamble, the settings of the
// run and two outline fonts, one of each file kind.
fs::path make_driver_dir(const fs::path& dir, const std::string& settings) {
  fs::create_directories(dir / "PSFONTS");
  write_file(dir / "ps1.pre", "% preamble one\n");
  write_file(dir / "ps2.pre", "% preamble two\n");
  write_file(dir / "POSTSCPT.CNF", settings + "psfonts(c:\\PSFONTS)\n" +
                                       "font(YaxTestA,200,,,DOWN:TESTA)\n"
                                       "font(YaxTestB,201,B,,DOWN:TESTB)\n"
                                       "font(YaxTestPi,202,,PI,)\n");
  std::string pfa = "%!PS-AdobeFont-1.0: YaxTestA\n/FontName /YaxTestA def\r\n";
  for (int i = 0; i < 300; ++i) pfa += "0123456789abcdef0123456789abcdef\n";
  write_file(dir / "PSFONTS" / "TESTA.PFA", pfa);
  std::string pfb;
  const auto segment = [&pfb](int type, const std::string& data) {
    pfb += '\x80';
    pfb += static_cast<char>(type);
    for (int i = 0; i < 4; ++i) pfb += static_cast<char>((data.size() >> (8 * i)) & 0xFF);
    pfb += data;
  };
  segment(1, "%!FontType1-1.0: YaxTestB\n/FontName /YaxTestB def\n");
  std::string binary;
  for (int i = 0; i < 3000; ++i) binary += static_cast<char>((i * 37) & 0xFF);
  segment(2, binary);
  // A font program ends its encrypted part with zeros and cleartomark.
  segment(1, "\n0000000000000000\ncleartomark\n");
  pfb += "\x80\x03";
  write_file(dir / "PSFONTS" / "TESTB.PFB", pfb);
  return dir;
}

class LargeScript : public PsdrvBinary {
 protected:
  void SetUp() override {
    // The directory must exist before the files are written into it. It becomes drive E, where the
    // script's calls look for pictures and included files.
    fs::create_directory(dir_ / "files");
    make_images(dir_ / "files");
    make_included_files(dir_ / "files");
  }

  struct Output {
    std::string document;
    std::string replies;
  };

  // Runs the script with the settings, from a file or from standard input,
  // and returns the document and the replies.
  Output run_script(const std::string& script, const std::string& settings, bool from_stdin) {
    const fs::path driver = make_driver_dir(dir_ / "drv", settings);
    // Removes the document of the case before, so that a run that writes nothing cannot pass on
    // the old file. It is no error if there is none.
    fs::remove(dir_ / "DOC.PS");
    const std::vector<std::string> args = {"--replies", "--driver-dir", driver.string(), "--drive",
                                           "E=" + (dir_ / "files").string()};
    RunResult r;
    RunOptions options;
    options.time_bound = 120;
    if (from_stdin) {
      std::vector<std::string> with_stdin = args;
      with_stdin.push_back("-");
      options.input = script;
      r = run(with_stdin, options);
    } else {
      write_file(dir_ / "large.calls", script);
      std::vector<std::string> with_file = args;
      with_file.push_back("large.calls");
      r = run(with_file, options);
    }
    // These are EXPECT because the ASSERT macros return without a value and so cannot be used in a
    // function that returns one. After a failure the document is still read and compared.
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0) << r.err;
    return Output{read_file(dir_ / "DOC.PS"), r.out};
  }
};

// The test fills these by position, so the order of the fields must match the initialisers there.
struct LargeCase {
  const char* name;
  std::uint64_t seed;
  const char* settings;
  bool from_stdin;
  std::size_t length;        // of the document
  std::uint64_t hash;
  std::size_t reply_length;  // of the replies
  std::uint64_t reply_hash;
};

TEST_F(LargeScript, MakesTheSameDocumentsAsEver) {
  const LargeCase cases[] = {
      {"colour, plain images, from a file", 1,
       "eoftype(PC)\nimgtype(PLAIN)\ncoltype(COLOR)\nmargins(0 0 0 0)\n", false, 5747716,
       0x3aa642e8a4fe78c7, 404741, 0x12d83f8fd00481fd},
      {"grey, compact images, margins, from standard input", 2,
       "eoftype(MAC)\nimgtype(COMPACT)\ncoltype(GREY)\nmargins(18 24 36 30)\n", true, 5341856,
       0xd5e4bf996697ef9f, 404671, 0x7d843b80bcc6463},
  };
  for (const LargeCase& c : cases) {
    const std::string script = large_script(c.seed, 6000);
    ASSERT_GT(script.size(), 2'000'000u) << c.name;
    const Output out = run_script(script, c.settings, c.from_stdin);
    EXPECT_EQ(out.document.size(), c.length) << c.name;
    EXPECT_EQ(fnv1a(out.document), c.hash) << c.name << ": 0x" << std::hex << fnv1a(out.document);
    EXPECT_EQ(out.replies.size(), c.reply_length) << c.name;
    EXPECT_EQ(fnv1a(out.replies), c.reply_hash) << c.name << ": 0x" << std::hex << fnv1a(out.replies);
  }
}

}  // namespace
}  // namespace psdrv::host
