// Image files of escape 23 with arbitrary data after a header (or an
// arbitrary header): the driver must neither hang nor read or write outside
// its buffers, and what it writes must be an image that the preamble reads
// to its end. A small model of the preamble's data procedures (fstimg,
// grayimg, decode) reads the written scan lines as the printer would and
// stops the run where the printer would fail: a row that overruns its scan
// string, a token that is not a number, fewer or more scan lines than the
// image was promised, anything but "restore gr " after them.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/driver_entry.h"
#include "core/driver_state.h"
#include "platform/platform.h"
#include "platform/sim/sim_devices.h"
#include "platform/sim/sim_files.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& text, std::size_t at) {
  std::fprintf(stderr, "image fuzz: %s at byte %zu: %.80s\n", what, at,
               at < text.size() ? text.c_str() + at : "");
  std::abort();
}

// Reads the document the way the interpreter's scanner and readhexstring do.
struct PrinterModel {
  const std::string& text;
  std::size_t pos;

  void skip_blanks() {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
  }
  long number() {
    skip_blanks();
    const std::size_t start = pos;
    if (pos < text.size() && text[pos] == '-') ++pos;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
    if (pos == start || (pos == start + 1 && text[start] == '-')) fail("not a number", text, start);
    if (pos < text.size() && !std::isspace(static_cast<unsigned char>(text[pos]))) {
      fail("a number not ended by a blank", text, pos);
    }
    const long value = std::strtol(text.c_str() + start, nullptr, 10);
    ++pos;  // the scanner takes the blank that ends a token
    return value;
  }
  // readhexstring of count bytes: only blanks may stand between the digits.
  void hex(long count) {
    for (long digits = 0; digits < 2 * count;) {
      if (pos >= text.size()) fail("the hex data ends early", text, pos);
      const char c = text[pos++];
      if (std::isxdigit(static_cast<unsigned char>(c))) {
        ++digits;
      } else if (!std::isspace(static_cast<unsigned char>(c))) {
        fail("not a hex digit", text, pos - 1);
      }
    }
  }
  void expect(const std::string& word) {
    if (text.compare(pos, word.size(), word) != 0) fail(("expected " + word).c_str(), text, pos);
    pos += word.size();
  }
};

// yaxhexrow: [1 m] 0 <smax bytes>.
long hex_row(PrinterModel& in, long smax) {
  long more = 0;
  long first = in.number();
  if (first == 1) {
    more = in.number();
    if (more < 0) fail("a negative repeat", in.text, in.pos);
    first = in.number();
  }
  if (first != 0) fail("a row that does not start with 0", in.text, in.pos);
  in.hex(smax);
  return more;
}

// yaxrunrow: groups until the row is full, each inside it.
long run_row(PrinterModel& in, long smax, long patlen) {
  long more = 0;
  long at = 0;
  while (at < smax) {
    const long kind = in.number();
    const long k = in.number();
    if (k < 0) fail("a negative count", in.text, in.pos);
    switch (kind) {
      case 4:
        if (at != 0) fail("a replication inside a row", in.text, in.pos);
        more = k - 1;
        if (more < 0) fail("a replication of no rows", in.text, in.pos);
        break;
      case 2:
        in.hex(patlen);
        at += k * patlen;
        break;
      case 3:
        in.hex(k);
        at += k;
        break;
      case 0:
      case 1:
        at += k;
        break;
      default:
        fail("an unknown group", in.text, in.pos);
    }
    if (at > smax) fail("a row that overruns the scan string", in.text, in.pos);
  }
  return more;
}

// Checks every image in the document.
void check_images(const std::string& text) {
  const std::string head = "/vrep 0 def /patlen ed dup string /scan ed /smax ed\r\n";
  for (std::size_t found = text.find(head); found != std::string::npos; found = text.find(head, found + 1)) {
    std::size_t line = text.rfind('\n', found);
    PrinterModel in{text, line == std::string::npos ? 0 : line + 1};
    const long smax = in.number();
    const long patlen = in.number();
    if (smax < 1 || patlen < 0) fail("bad scan string or pattern length", text, in.pos);
    in.pos = found + head.size();
    in.expect("gs ");
    for (int i = 0; i < 8; ++i) in.number();
    in.expect("np mto lto lto lto clip save\r\n");
    // The escape 32 values, when they are written, stand on a line before
    // the placement.
    const std::size_t line_end = text.find("\r\n", in.pos);
    if (line_end != std::string::npos && line_end >= in.pos + 2 && text.compare(line_end - 2, 2, "ss") == 0) {
      in.pos = line_end + 2;
    }
    const long width = in.number();
    const long height = in.number();
    if (width == 0 || height == 0) fail("an image scaled to nothing", text, in.pos);
    in.number();
    in.number();
    in.expect("translate scale\r\n");
    const long w = in.number();
    const long n = in.number();
    long bits = 1;
    bool grey = false;
    if (text.compare(in.pos, 6, "false[") == 0) {
      in.pos += 6;
    } else {
      bits = in.number();
      grey = true;
      in.expect("[");
    }
    if (w < 1 || n < 1) fail("an image of no pixels", text, in.pos);
    const long row_bytes = (w * (bits <= 4 ? (grey ? 4 : 1) : 8) + 7) / 8;
    if (row_bytes != smax) fail("a scan string that is not one row", text, in.pos);
    in.number();
    in.expect("0 0 ");
    in.number();
    in.number();
    in.number();
    bool compact = false;
    if (text.compare(in.pos, 8, "]decode\n") == 0) {
      compact = true;
      in.pos += 8;
    } else if (text.compare(in.pos, 8, "]fstimg\n") == 0) {
      in.pos += 8;
    } else {
      in.expect("]grayimg\n");
    }
    for (long rows = 0; rows < n;) {
      rows += 1 + (compact ? run_row(in, smax, patlen) : hex_row(in, smax));
    }
    in.skip_blanks();
    in.expect("restore gr ");
  }
}

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::uint8_t byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
};

void put_word(std::vector<std::uint8_t>& file, int value) {
  file.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
  file.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

std::vector<std::int16_t> words_of(const char* text) {
  std::vector<std::int16_t> words;
  for (const char* c = text; *c != '\0'; ++c) words.push_back(static_cast<std::int16_t>(*c));
  return words;
}

void call(std::int16_t opcode, std::int16_t sub, std::vector<std::int16_t> int_in,
          std::vector<std::int16_t> pts_in, const std::uint8_t* directory) {
  std::int16_t control[12] = {};
  control[0] = opcode;
  control[1] = static_cast<std::int16_t>(pts_in.size() / 2);
  control[3] = static_cast<std::int16_t>(int_in.size());
  control[5] = sub;
  control[6] = 1;
  std::vector<std::int16_t> int_out(45), pts_out(12);
  const psdrv::ParamBlock block{control, int_in.data(), pts_in.data(), int_out.data(), pts_out.data()};
  psdrv::driver_entry(block, 0, directory);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  const std::uint8_t mode = in.byte();
  std::vector<std::uint8_t> file;
  if ((mode & 0x80) != 0) {
    // The header as the input has it.
    file.assign(in.data, in.data + in.size);
  } else {
    const int planes = 1 + in.byte() % 9;
    const int header_words = 8 + in.byte() % 4;
    const int pattern_length = in.byte() % 8;
    const int pixel_w = 1 + in.byte() % 4;
    const int pixel_h = 1 + in.byte() % 4;
    const int line_width = 1 + in.byte() % 200;
    const int lines = 1 + in.byte() % 120;
    put_word(file, 1);
    put_word(file, header_words);
    for (int v : {planes, pattern_length, pixel_w, pixel_h, line_width, lines}) put_word(file, v);
    for (int i = 8; i < header_words; ++i) put_word(file, i == 8 ? (mode & 1) : 0);
    file.insert(file.end(), in.data, in.data + in.size);
  }

  psdrv::SimDosFiles files;
  psdrv::SimMemory memory;
  psdrv::SimAlerts alerts;
  files.add_file("C:\\DRIVER\\POSTSCPT.CNF", (mode & 2) != 0 ? "imgtype(COMPACT)\n" : "");
  files.add_file("C:\\PIC.IMG", file);
  psdrv::fresh_load();
  psdrv::install_platform({&files, &memory, nullptr, nullptr, nullptr, &alerts});
  const std::uint8_t directory[] = {2, '\\', 'D', 'R', 'I', 'V', 'E', 'R', 0};

  std::vector<std::int16_t> open(12, 0);
  for (std::int16_t w : words_of("C:\\OUT.PS")) open.push_back(w);
  open.push_back(0);
  call(1, 0, open, {}, directory);

  // Options and a rectangle from the mode byte: plain, aspect, whole
  // multiples, centred, at the far side.
  const std::int16_t o = static_cast<std::int16_t>(mode >> 2);
  std::vector<std::int16_t> image = {static_cast<std::int16_t>(o & 1), static_cast<std::int16_t>(o & 2),
                                     static_cast<std::int16_t>(o & 4), static_cast<std::int16_t>((o >> 3) & 3),
                                     static_cast<std::int16_t>((o >> 3) & 3)};
  for (std::int16_t w : words_of("C:\\PIC.IMG")) image.push_back(w);
  call(5, 23, image, {100, 200, static_cast<std::int16_t>(100 + 7 * o), static_cast<std::int16_t>(300 + 13 * o)},
       directory);
  call(2, 0, {}, {}, directory);
  psdrv::install_platform({});

  check_images(files.contents("C:\\OUT.PS"));
  return 0;
}
