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
  add_font_file("MYFONT.PFB", pfb_segment(1, text) + pfb_segment(2, "\xAB\xCD\xEF") + pfb_end());
  open_text_document();
  EXPECT_EQ(download(), framed(text + "abcdef"));
  EXPECT_TRUE(downloaded());
}

TEST_F(FontDownload, SegmentsAcrossBlockBoundaries) {
  // The first header ends the first block but one byte short, the data
  // segment runs over two block ends, and the end segment straddles one.
  const std::string first = every_byte(1016);
  const std::string data = every_byte(2037);
  const std::string last = "cleartomark\n";
  add_font_file("MYFONT.PFB",
                pfb_segment(1, first) + pfb_segment(2, data) + pfb_segment(1, last) + pfb_end());
  open_text_document();
  EXPECT_EQ(download(), framed(first + hex_of(data) + last));
}

TEST_F(FontDownload, PfbWithoutEndSegmentEndsWithTheFile) {
  add_font_file("MYFONT.PFB", pfb_segment(1, "abc") + pfb_segment(2, "\x01"));
  open_text_document();
  EXPECT_EQ(download(), framed("abc01"));
}

TEST_F(FontDownload, LengthOf2To31OrMoreCopiesNothing) {
  std::string huge = pfb_segment(1, "");
  huge[5] = static_cast<char>(0x80);  // length 2^31
  add_font_file("MYFONT.PFB", huge + pfb_segment(1, "abc") + pfb_end());
  open_text_document();
  EXPECT_EQ(download(), framed("abc"));
}

// A font program cut short would make the printer read the rest of the
// document as font data: such a file is not sent, and the page does not try
// it again with every text. Cut inside a header, inside text, inside data,
// inside the last header and just before the end segment's type.
class CutFontDownload : public FontDownload, public ::testing::WithParamInterface<std::size_t> {};

const std::string kWholePfb =
    pfb_segment(1, every_byte(1500)) + pfb_segment(2, every_byte(900)) + pfb_end();

TEST_P(CutFontDownload, IsNotSent) {
  add_font_file("MYFONT.PFB", kWholePfb.substr(0, GetParam()));
  open_text_document();
  EXPECT_EQ(download(), crlf(kRestart));
  EXPECT_TRUE(downloaded());
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutFontDownload,
                         ::testing::Values(3, 1508, kWholePfb.size() - 901, kWholePfb.size() - 903,
                                           kWholePfb.size() - 1));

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
