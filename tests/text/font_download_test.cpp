// Outline fonts sent from .PFB and .PFA files: the framing, the byte-exact
// copy of text and the hexadecimal form of data, blocks of the shared file
// buffer, files cut short, and what the new save level sends again.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/driver_state.h"
#include "text/font_download.h"
#include "text/real_fonts.h"
#include "text/text_fixture.h"

namespace psdrv::test {
namespace {

constexpr std::int16_t kMyFont = 13;  // the first record after the built-in ones
const char* const kRestart = "svobj restore gr gs /svobj save def\n";

class FontDownload : public TextTest {
 protected:
  void define_fonts() override { define_font(40, 0, "MyFont-Regular", "MYFONT"); }
  std::string download() {
    return run([] { download_font(kMyFont); });
  }
  bool downloaded() const { return (state.fonts[kMyFont].flags & kFontDownloaded) != 0; }
  // What a download of a file that is sent writes.
  static std::string framed(const std::string& data) {
    return crlf(std::string(kRestart) + "%%BeginFont: MyFont-Regular\n") + data +
           crlf("\n%%EndFont\n");
  }
};

// Bytes of every value, line feeds and carriage returns among them.
std::string every_byte(std::size_t count) {
  std::string s;
  for (std::size_t i = 0; i < count; ++i) s += static_cast<char>((i * 7 + 3) & 0xFF);
  return s;
}

// What closes a font program's encrypted part: the zeros and cleartomark.
std::string closing_part() {
  std::string zeros;
  for (int i = 0; i < 8; ++i) zeros += std::string(64, '0') + "\n";
  return "\n" + zeros + "cleartomark\n";
}

std::string hex_of(const std::string& bytes) {
  static const char* const kDigits = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

TEST_F(FontDownload, PfbTextGoesOutUnchangedAndDataAsHex) {
  const std::string text = every_byte(100);
  add_font_file("MYFONT.PFB", pfb_segment(1, text) + pfb_segment(2, "\xAB\xCD\xEF") +
                                  pfb_segment(1, closing_part()) + pfb_end());
  open_text_document();
  EXPECT_EQ(download(), framed(text + "abcdef" + closing_part()));
  EXPECT_TRUE(downloaded());
}

TEST_F(FontDownload, SegmentsAcrossBlockBoundaries) {
  // The first header ends the first block but one byte short, the data
  // segment runs over two block ends, and the end segment straddles one.
  const std::string first = every_byte(1016);
  const std::string data = every_byte(2037);
  const std::string last = closing_part();
  add_font_file("MYFONT.PFB",
                pfb_segment(1, first) + pfb_segment(2, data) + pfb_segment(1, last) + pfb_end());
  open_text_document();
  EXPECT_EQ(download(), framed(first + hex_of(data) + last));
}

TEST_F(FontDownload, PfbWithoutEndSegmentEndsWithTheFile) {
  add_font_file("MYFONT.PFB", pfb_segment(1, "abc") + pfb_segment(2, "\x01") + pfb_segment(1, closing_part()));
  open_text_document();
  EXPECT_EQ(download(), framed("abc01" + closing_part()));
}

TEST_F(FontDownload, LengthOf2To31OrMoreCopiesNothing) {
  std::string huge = pfb_segment(1, "");
  huge[5] = static_cast<char>(0x80);  // length 2^31
  add_font_file("MYFONT.PFB", huge + pfb_segment(1, "abc") + pfb_end());
  open_text_document();
  EXPECT_EQ(download(), framed("abc"));
}

// A font program cut short would make the printer read the rest of the
// document as font data, and one without its closing part would leave a
// mark on the stack: such a file is not sent, and the page does not try it
// again with every text. Cut inside a header, inside the first text, inside
// the data's header, inside the data, right after the data (no closing text
// segment), inside the closing part and just before the end segment's type.
class CutFontDownload : public FontDownload, public ::testing::WithParamInterface<std::size_t> {};

const std::string kWholePfb = pfb_segment(1, every_byte(1500)) + pfb_segment(2, every_byte(900)) +
                              pfb_segment(1, closing_part()) + pfb_end();
constexpr std::size_t kDataStart = 6 + 1500;
constexpr std::size_t kDataEnd = kDataStart + 6 + 900;

TEST_F(FontDownload, AWholePfbIsSent) {
  add_font_file("MYFONT.PFB", kWholePfb);
  open_text_document();
  EXPECT_EQ(download(), framed(every_byte(1500) + hex_of(every_byte(900)) + closing_part()));
}

TEST_P(CutFontDownload, IsNotSent) {
  add_font_file("MYFONT.PFB", kWholePfb.substr(0, GetParam()));
  open_text_document();
  EXPECT_EQ(download(), crlf(kRestart));
  EXPECT_TRUE(downloaded());
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutFontDownload,
                         ::testing::Values(3, 1000, kDataStart + 2, kDataStart + 450, kDataEnd,
                                           kDataEnd + 6 + 100, kWholePfb.size() - 1));

// A .PFA file: its clear text, "eexec", the encrypted part in hex and the
// closing part.
const std::string kPfaHead = "%!PS-AdobeFont-1.0: MyFont-Regular\n/FontName /MyFont-Regular def\n"
                             "currentfile eexec\n";
std::string whole_pfa() { return kPfaHead + hex_of(every_byte(1200)) + "\n" + closing_part(); }

TEST_F(FontDownload, PfaCutShortOrWithoutItsClosingPartIsNotSent) {
  const std::string pfa = whole_pfa();
  const std::size_t zeros = pfa.find("\n0000") + 1;
  const std::size_t clear = pfa.find("cleartomark");
  const std::size_t cuts[] = {kPfaHead.size() + 7, kPfaHead.size() + 1500, zeros, zeros + 300, clear,
                              clear + 5};
  for (std::size_t cut : cuts) {
    SCOPED_TRACE(cut);
    fresh_load();
    add_font_file("MYFONT.PFA", pfa.substr(0, cut));
    open_text_document();
    EXPECT_EQ(download(), crlf(kRestart));
    EXPECT_TRUE(downloaded());
  }
}

TEST_F(FontDownload, PfaProgramsThatAreWholeAreSent) {
  const std::string hex = hex_of(every_byte(400));
  const std::string programs[] = {
      whole_pfa(),
      // The closing part as some fonts end: fewer zeros, more after it.
      kPfaHead + hex + "\n0000000000000000\r\ncleartomark{restore}if\r\n%%EOF\r\n",
      // The words only count as themselves: in a comment, a string or as a
      // literal name they are no encrypted part.
      "%!PS-AdobeFont-1.0: MyFont-Regular\n% no currentfile eexec here\n(eexec) pop /eexec pop\n",
      // No encrypted part at all.
      pfa_font("MyFont-Regular"),
  };
  for (const std::string& pfa : programs) {
    SCOPED_TRACE(pfa.substr(0, 60));
    fresh_load();
    add_font_file("MYFONT.PFA", pfa);
    open_text_document();
    EXPECT_EQ(download(), framed(pfa));
  }
}

TEST_F(FontDownload, ThePfaFilesClosingEndOfFileBytesAreNotSent) {
  const std::string pfa = whole_pfa();
  for (const char* end : {"\x1a", "\x1a\x1a"}) {
    fresh_load();
    add_font_file("MYFONT.PFA", pfa + end);
    open_text_document();
    EXPECT_EQ(download(), framed(pfa));
  }
}

TEST_F(FontDownload, PfaIsCopiedByteForByte) {
  const std::string pfa = "%!PS-AdobeFont-1.0: MyFont-Regular\r\n/FontName /MyFont-Regular def\n\x1a" +
                          every_byte(3000) + "\r\ncleartomark\r\n";
  add_font_file("MYFONT.PFA", pfa);
  open_text_document();
  EXPECT_EQ(download(), framed(pfa));
}

TEST_F(FontDownload, PfbIsPreferredToPfa) {
  add_font_file("MYFONT.PFA", "pfa");
  add_font_file("MYFONT.PFB", pfb_segment(1, "pfb") + pfb_end());
  open_text_document();
  EXPECT_EQ(download(), framed("pfb"));
}

TEST_F(FontDownload, FileGoneWritesOnlyTheSaveLevelAndTriesAgain) {
  add_font_file("MYFONT.PFA", "pfa");
  open_text_document();
  std::snprintf(state.font_dir, sizeof state.font_dir, "c:\\ELSEWHR\\");
  EXPECT_EQ(download(), crlf(kRestart));
  EXPECT_FALSE(downloaded());
}

TEST_F(FontDownload, FileThatCannotBeOpenedCountsAsSent) {
  add_font_file("MYFONT.PFA", "pfa");
  open_text_document();
  files.refuse_open = true;
  EXPECT_EQ(download(), crlf(kRestart));
  EXPECT_TRUE(downloaded());
}

TEST_F(FontDownload, TheNewSaveLevelSendsTheHeldStateAgain) {
  add_font_file("MYFONT.PFA", "pfa");
  open_text_document();
  call(15, {2});
  call_with_points(129, {1}, {100, 100, 500, 400});
  state.sent_mpf = 1;
  state.sent_font = 4;
  state.fonts[4].flags |= kFontEncoded;
  EXPECT_EQ(download(), crlf(std::string(kRestart) + "[44 20]0 setdash\n" +
                             "100 3199 500 3199 500 2899 100 2899 np mto lto lto lto clip np\n" +
                             "%%BeginFont: MyFont-Regular\n") +
                            "pfa" + crlf("\n%%EndFont\n"))
      << "a dashed line after the font stays dashed, the clip stays";
  EXPECT_EQ(state.sent_mpf, kMpfNotSent);
  EXPECT_EQ(state.sent_font, kNothingSent);
  EXPECT_EQ(state.fonts[4].flags & kFontEncoded, 0);
}

std::string without_line_breaks(std::string text) {
  std::erase(text, '\r');
  std::erase(text, '\n');
  return text;
}

TEST_F(FontDownload, TextSendsTheFontOncePerPage) {
  add_font_file("MYFONT.PFA", "pfa");
  open_text_document();
  call(21, {40});
  EXPECT_EQ(graphic_text(300, 300, text_codes("a")),
            framed("pfa") + crlf("/tface 13 def\n13 encfont\n/mpf true def\ncolmap 1 [0 0 0 ] put\n1 sci\n"
                                 "/tszabs false def\n"
                                 "/txscale 1200 3 mul 72 div def /tyscale 1200 3 mul 72 div def\n"
                                 "/trotate 0 def\n/halign 0 def\n/valign 0 def\n/tunder false def\nsf\n"
                                 "300 2999 (a) gtext\n"));
  EXPECT_EQ(graphic_text(300, 300, text_codes("a")), crlf("300 2999 (a) gtext\n"));
  call(4);
  call(5, {}, 20);
  EXPECT_EQ(graphic_text(300, 300, text_codes("a")).find(framed("pfa")), 0U) << "again on the next page";
}

// Two downloadable fonts used in turn: the first of a page comes inside a
// new save level, the second into the same level, since a restore would
// throw the first away. Each reaches the printer once a page.
class TwoFontDownloads : public FontDownload {
 protected:
  void define_fonts() override {
    define_font(40, 0, "MyFont-Regular", "MYFONT");
    define_font(41, 0, "Other-Regular", "OTHER");
  }
  // Texts alternating between the two fonts, from the first.
  std::string texts_in_turn(int count) {
    std::string written;
    for (int i = 0; i < count; ++i) {
      call(21, {static_cast<std::int16_t>(i % 2 == 0 ? 40 : 41)});
      written += graphic_text(300, static_cast<std::int16_t>(300 + 60 * i), text_codes("a"));
    }
    return written;
  }
};

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(TwoFontDownloads, FontsTakingTurnsAreEachSentOncePerPage) {
  add_font_file("MYFONT.PFA", "pfa1");
  add_font_file("OTHER.PFA", "pfa2");
  open_text_document();
  for (int page = 0; page < 2; ++page) {
    SCOPED_TRACE(page);
    const std::string written = texts_in_turn(8);
    EXPECT_EQ(written.find(framed("pfa1")), 0U) << "the first font in a new save level";
    EXPECT_NE(written.find(crlf("300 2999 (a) gtext\n%%BeginFont: Other-Regular\n") + "pfa2" +
                           crlf("\n%%EndFont\n/tface 14 def\n")),
              std::string::npos)
        << "the second font into the same level, the text state kept";
    EXPECT_EQ(occurrences(written, "%%BeginFont:"), 2U);
    EXPECT_EQ(occurrences(written, "svobj restore"), 1U);
    EXPECT_EQ(occurrences(written, " gtext"), 8U);
    call(4);
    call(5, {}, 20);
  }
}

TEST_F(TwoFontDownloads, AFontThatIsNotSentLeavesTheNextItsOwnSaveLevel) {
  // The first file is cut short: nothing of it is held in the printer, so
  // the second font comes inside a new save level as it always did.
  add_font_file("MYFONT.PFA", whole_pfa().substr(0, 200));
  add_font_file("OTHER.PFA", "pfa2");
  open_text_document();
  const std::string written = texts_in_turn(4);
  EXPECT_EQ(occurrences(written, "%%BeginFont:"), 1U);
  EXPECT_EQ(occurrences(written, "svobj restore"), 2U);
  EXPECT_NE(written.find(crlf(std::string(kRestart) + "%%BeginFont: Other-Regular\n")), std::string::npos);
}

TEST_F(TwoFontDownloads, AMissingFileWhileAFontIsHeldWritesNothing) {
  add_font_file("MYFONT.PFA", "pfa1");
  open_text_document();
  call(21, {40});
  graphic_text(300, 300, text_codes("a"));
  call(21, {41});
  EXPECT_EQ(graphic_text(300, 400, text_codes("a")).find("svobj"), std::string::npos);
  EXPECT_EQ(state.fonts[14].flags & kFontDownloaded, 0) << "and tries again with the next text";
}

// A real font: the conversion gives what t1ascii gives, the text part byte
// for byte and the data as one line of hexadecimal digits.
TEST_F(FontDownload, RealPfbConvertsAsT1asciiDoes) {
  PSDRV_SKIP_WITHOUT_REAL_FONTS();
  const RealFont font = make_real_font("NimbusSans-Regular", "MyFont-Regular");
  ASSERT_TRUE(font.ok) << font.log;
  add_font_file("MYFONT.PFB", font.pfb);
  open_text_document();
  const std::string written = download();
  const std::string begin = crlf(std::string(kRestart) + "%%BeginFont: MyFont-Regular\n");
  const std::string end = crlf("\n%%EndFont\n");
  ASSERT_EQ(written.substr(0, begin.size()), begin);
  ASSERT_EQ(written.substr(written.size() - end.size()), end);
  const std::string sent = written.substr(begin.size(), written.size() - begin.size() - end.size());

  const std::string eexec = "currentfile eexec";
  const std::size_t clear_end = font.pfa.find(eexec);
  ASSERT_NE(clear_end, std::string::npos);
  EXPECT_EQ(sent.substr(0, clear_end + eexec.size() + 1), font.pfa.substr(0, clear_end + eexec.size() + 1));
  EXPECT_EQ(without_line_breaks(sent), without_line_breaks(font.pfa));
  // The data segment follows the first text segment.
  auto length_at = [&font](std::size_t header) {
    std::size_t length = 0;
    for (int i = 3; i >= 0; --i) {
      length = length * 256 + static_cast<unsigned char>(font.pfb[header + 2 + static_cast<std::size_t>(i)]);
    }
    return length;
  };
  const std::size_t data_bytes = length_at(6 + length_at(0));
  const std::size_t hex_start = clear_end + eexec.size() + 1;
  EXPECT_EQ(sent.substr(hex_start, 2 * data_bytes).find_first_not_of("0123456789abcdef"),
            std::string::npos)
      << "the data is one line of lower-case digits";
}

}  // namespace
}  // namespace psdrv::test
