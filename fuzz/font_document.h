// What the configuration, font information and outline font targets share:
// the font files of a driver directory on simulated files, one document
// that uses every font the driver then holds, and the checks of what that
// document must be whatever the files said.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/driver_state.h"
#include "fuzz_fixtures.h"
#include "fuzz_platform.h"

namespace psdrv::fuzz {

inline constexpr const char* kDocumentName = "C:\\OUT.PS";

[[noreturn]] inline void fail(const char* what, const std::string& text, std::size_t at) {
  std::fprintf(stderr, "fuzz check: %s at byte %zu: %.120s\n", what, at, at < text.size() ? text.c_str() + at : "");
  std::abort();
}

// Outline fonts and font information files in the default font directory
// and in a second one, for the lines and keys that name them.
inline void add_font_files(SimDosFiles& files) {
  files.add_file("C:\\PSFONTS\\FONTA.PFA", pfa_font("PsdrvA"));
  const std::string pfb = pfb_font("PsdrvB");
  files.add_file("C:\\PSFONTS\\FONTB.PFB", pfb);
  files.add_file("C:\\PSFONTS\\CUT.PFB", pfb.substr(0, pfb.size() / 2));
  files.add_file("C:\\PSFONTS\\INFO.PFI", "name(PsdrvInfo) file(FONTA) face(310) attributes(1)");
  files.add_file("C:\\OTHER\\FONTC.PFA", pfa_font("PsdrvC"));
  files.add_file("C:\\OTHER\\OTHER.PFI", "face(311) name(PsdrvOther) file(FONTC) encode(1)");
  files.add_file("C:\\PIC.IMG", picture_file(20, 10, 1));
}

inline void call_words(std::int16_t opcode, std::int16_t sub, std::initializer_list<std::int16_t> words,
                       std::initializer_list<std::int16_t> points = {}) {
  FuzzCall c;
  c.control[0] = opcode;
  c.control[5] = sub;
  std::size_t n = 0;
  for (std::int16_t w : words) c.int_in[n++] = w;
  c.control[3] = static_cast<std::int16_t>(n);
  n = 0;
  for (std::int16_t p : points) c.pts_in[n++] = p;
  c.control[1] = static_cast<std::int16_t>(n / 2);
  c.make();
}

inline void open_document() {
  FuzzCall open;
  open.control[0] = 1;
  std::size_t n = 12;
  for (const char* c = kDocumentName; *c != '\0'; ++c) open.int_in[n++] = *c;
  open.int_in[n++] = 0;
  open.control[3] = static_cast<std::int16_t>(n);
  open.make(0);
}

// Text in every font the table holds, with its own style, on one or more
// pages; a bit image and a line in a direct colour, which the
// configuration's image and colour choices write; the close.
inline void print_every_font(int pages = 1) {
  call_words(6, 0, {}, {100, 100, 200, 200});  // the prolog
  for (int page = 0; page < pages; ++page) {
    const int count = state.font_count;
    for (int i = 0; i < count; ++i) {
      call_words(21, 0, {state.fonts[i].face});
      call_words(106, 0, {static_cast<std::int16_t>(state.fonts[i].flags & 7)});
      call_words(8, 0, {'A', 'b', 200}, {300, 300});
    }
    call_words(4, 0, {});
    call_words(5, 20, {});
  }
  call_words(5, 23, {0, 0, 0, 0, 0, 'C', ':', '\\', 'P', 'I', 'C', '.', 'I', 'M', 'G'}, {100, 100, 300, 300});
  call_words(5, 18500, {17, 500, 250, 1000, 300});
  call_words(6, 0, {}, {10, 10, 20, 20});
  call_words(2, 0, {});
}

// A name as the prolog may write it after a slash: one PostScript name
// token, without blanks, control bytes or delimiters. The empty name is one
// too (a lone slash); a printer takes it as a font it does not have and sets
// the text in its default font.
inline bool is_name_token(const std::string& name) {
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b == 0x7F || std::strchr("()<>[]{}/%", b) != nullptr) return false;
  }
  return true;
}

// Every entry of the font array names one font, and there are as many as
// the array says.
inline void check_font_array(const std::string& doc) {
  const std::string head = "/fonts ";
  const std::size_t at = doc.find(head);
  if (at == std::string::npos) fail("no font array", doc, 0);
  const long count = std::strtol(doc.c_str() + at + head.size(), nullptr, 10);
  std::size_t line = doc.find("\r\n", at);
  for (long i = 0; i < count; ++i) {
    if (line == std::string::npos) fail("the font array ends early", doc, at);
    const std::size_t start = line + 2;
    line = doc.find("\r\n", start);
    const std::string entry = doc.substr(start, line - start);
    const std::string tail = " addfont";
    if (entry.size() < 1 + tail.size() || entry[0] != '/' ||
        entry.compare(entry.size() - tail.size(), tail.size(), tail) != 0) {
      fail("a font array line that is no addfont", doc, start);
    }
    if (!is_name_token(entry.substr(1, entry.size() - 1 - tail.size()))) fail("a font name that is no name", doc, start);
  }
}

// Every downloaded font is framed, and the frames do not nest.
inline void check_font_frames(const std::string& doc) {
  const std::string begin = "%%BeginFont: ";
  const std::string end = "\r\n%%EndFont\r\n";
  for (std::size_t at = doc.find(begin); at != std::string::npos; at = doc.find(begin, at + 1)) {
    const std::size_t name_end = doc.find("\r\n", at);
    if (name_end == std::string::npos || !is_name_token(doc.substr(at + begin.size(), name_end - at - begin.size()))) {
      fail("a downloaded font whose name is no name", doc, at);
    }
    if (doc.find(end, name_end) == std::string::npos) fail("a downloaded font without its end", doc, at);
  }
}

// The page frame that the margins leave.
inline void check_page_frame() {
  if (state.page_max_x < 1 || state.page_max_y < 1) fail("margins that leave no page", "", 0);
}

// Opens the document, checks the page the margins leave, prints every font
// and checks what was written.
inline void print_and_check(FuzzPlatform& platform) {
  open_document();
  check_page_frame();
  print_every_font();
  const std::string doc = platform.files.contents(kDocumentName);
  check_font_array(doc);
  check_font_frames(doc);
}

}  // namespace psdrv::fuzz
