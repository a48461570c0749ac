// An arbitrary outline font file, .PFB or .PFA, sent by the text that first
// uses its font on a page. The first byte of the input chooses the case:
//
//   bit 0  the file is a .PFB (else a .PFA)
//   bit 1  the other form lies beside it (a .PFB is always preferred)
//   bit 2  a second page uses the font again, so it is sent again
//   bit 3  clipping is on, so the download's save level sends the clip again
//   bit 4  the page is landscape
//   bit 5  the font is defined in POSTSCPT.CNF rather than with escape 26
//
// What is sent is checked against a model of the two forms: a .PFA goes out
// byte for byte but for the DOS end-of-file bytes at its end, a .PFB as its
// text segments unchanged and its data segments in lower-case hex; a .PFB
// cut short inside a segment is not sent at all, and neither is a file whose
// font program leaves an encrypted part without its zeros and cleartomark
// (the driver's own FontProgramEnd decides that, with tests of its own).
// Each page that uses the font gets one copy between "%%BeginFont:" and
// "%%EndFont".
#include <cstddef>
#include <cstdint>
#include <string>

#include "font_document.h"
#include "text/font_program_end.h"

namespace {

constexpr const char* kFontName = "PsdrvFuzz";

void show_text(psdrv::FontProgramEnd& program_end, const std::string& file, std::size_t at, std::size_t count) {
  program_end.text(reinterpret_cast<const std::uint8_t*>(file.data() + at), count);
}

// What the driver sends of a .PFB file; false when the file is cut short
// or its font program is not whole.
bool pfb_as_sent(const std::string& file, std::string& sent) {
  psdrv::FontProgramEnd program_end;
  std::size_t at = 0;
  for (;;) {
    if (at >= file.size()) return program_end.whole();  // between two segments
    if (at + 1 >= file.size()) return false;
    const auto type = static_cast<std::uint8_t>(file[at + 1]);
    if (type == 3) return program_end.whole();
    if (at + 6 > file.size()) return false;
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(file[at + 2 + i])) << (8 * i);
    at += 6;
    const auto count = static_cast<std::int32_t>(length);
    if (count <= 0) continue;
    if (file.size() - at < static_cast<std::size_t>(count)) return false;
    if (type == 1) {
      show_text(program_end, file, at, static_cast<std::size_t>(count));
    } else {
      program_end.encrypted_part();
    }
    for (std::size_t i = at; i < at + static_cast<std::size_t>(count); ++i) {
      if (type == 1) {
        sent += file[i];
      } else {
        static const char digits[] = "0123456789abcdef";
        const auto b = static_cast<std::uint8_t>(file[i]);
        sent += digits[b >> 4];
        sent += digits[b & 15];
      }
    }
    at += static_cast<std::size_t>(count);
  }
}

// What the driver sends of a .PFA file; false when its font program is not
// whole.
bool pfa_as_sent(const std::string& file, std::string& sent) {
  psdrv::FontProgramEnd program_end;
  show_text(program_end, file, 0, file.size());
  std::size_t length = file.size();
  while (length > 0 && file[length - 1] == '\x1a') --length;
  sent = file.substr(0, length);
  return program_end.whole();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  const std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool pfb = (flags & 1) != 0;
  const bool both = (flags & 2) != 0;
  const int pages = (flags & 4) != 0 ? 2 : 1;

  psdrv::fuzz::FuzzPlatform platform;
  const std::string other_pfb = psdrv::fuzz::pfb_font(kFontName);
  platform.files.add_file(pfb ? "C:\\PSFONTS\\FUZZ.PFB" : "C:\\PSFONTS\\FUZZ.PFA", file);
  if (both) {
    platform.files.add_file(pfb ? "C:\\PSFONTS\\FUZZ.PFA" : "C:\\PSFONTS\\FUZZ.PFB",
                            pfb ? psdrv::fuzz::pfa_font(kFontName) : other_pfb);
  }
  if ((flags & 0x20) != 0) platform.files.add_file("C:\\POSTSCPT.CNF", "psfonts(C:\\PSFONTS)\nfont(PsdrvFuzz,600,,,DOWN:FUZZ)\n");
  platform.install();

  psdrv::fuzz::open_document();
  if ((flags & 0x20) == 0) {
    psdrv::fuzz::call_words(5, 26, {0, 600, 0, 0, 0, 'P', 's', 'd', 'r', 'v', 'F', 'u', 'z', 'z', '/', 'F', 'U', 'Z', 'Z'});
  }
  if ((flags & 0x10) != 0) psdrv::fuzz::call_words(5, 27, {1});
  psdrv::fuzz::call_words(21, 0, {600});
  if ((flags & 8) != 0) psdrv::fuzz::call_words(129, 0, {1}, {100, 100, 2000, 2000});
  for (int page = 0; page < pages; ++page) {
    psdrv::fuzz::call_words(8, 0, {'H', 'i'}, {300, 300});
    psdrv::fuzz::call_words(8, 0, {'!'}, {300, 400});  // the font is sent once a page
    psdrv::fuzz::call_words(4, 0, {});
    psdrv::fuzz::call_words(5, 20, {});
  }
  psdrv::fuzz::call_words(2, 0, {});

  // What one copy must be.
  const std::string& sent_file = pfb || !both ? file : other_pfb;
  std::string body;
  const bool whole = (pfb || both) ? pfb_as_sent(sent_file, body) : pfa_as_sent(file, body);
  const std::string doc = platform.files.contents(psdrv::fuzz::kDocumentName);
  const std::string begin = std::string("%%BeginFont: ") + kFontName + "\r\n";
  const std::string copy = begin + body + "\r\n%%EndFont\r\n";
  std::size_t at = 0;
  for (int page = 0; page < pages; ++page) {
    const std::size_t found = doc.find(begin, at);
    if (!whole) {
      if (found != std::string::npos) psdrv::fuzz::fail("a font cut short was sent", doc, found);
      break;
    }
    if (found == std::string::npos) psdrv::fuzz::fail("the font was not sent on a page", doc, at);
    if (doc.compare(found, copy.size(), copy) != 0) psdrv::fuzz::fail("the font was sent otherwise than the file has it", doc, found);
    at = found + copy.size();
  }
  if (whole && doc.find(begin, at) != std::string::npos) psdrv::fuzz::fail("the font was sent more than once a page", doc, at);
  return 0;
}
