// The segment types of a .PFB file: 1 is text, 3 the end, and every other
// type is eight-bit data, sent as hexadecimal text like type 2; a type above
// 3 does not end the file.
#include <gtest/gtest.h>

#include <string>

#include "core/driver_state.h"
#include "text/font_download.h"
#include "text/text_fixture.h"

namespace psdrv::test {
namespace {

constexpr std::int16_t kMyFont = 13;  // the first record after the built-in ones

class OutlineSegments : public TextTest {
 protected:
  void define_fonts() override { define_font(40, 0, "MyFont-Regular", "MYFONT"); }
  std::string download() {
    return run([] { download_font(kMyFont); });
  }
};

TEST_F(OutlineSegments, EveryTypeButOneAndThreeIsSentAsHex) {
  // A font program as Type 1 fonts are made, whole, with the segment of the
  // type at hand inside its encrypted part.
  const std::string head = "%!PS-AdobeFont-1.0: MyFont-Regular 001.000\ncurrentfile eexec\n";
  std::string tail = "\n";
  for (int i = 0; i < 8; ++i) tail += std::string(64, '0') + "\n";
  tail += "cleartomark\n";
  // A font has an outline file only if it is there when the font is defined.
  add_font_file("MYFONT.PFB", pfb_end());
  open_text_document();
  for (const int type : {0, 2, 4, 5, 0x80, 0xFF}) {
    SCOPED_TRACE(type);
    add_font_file("MYFONT.PFB", pfb_segment(1, head) + pfb_segment(2, "\x12") +
                                    pfb_segment(static_cast<std::uint8_t>(type), "\xAB\x0A\xEF") +
                                    pfb_segment(1, tail) + pfb_end());
    // Only the first download of the page opens a save level of its own;
    // the font program is what counts here.
    const std::string font = crlf("%%BeginFont: MyFont-Regular\n") + head + "12ab0aef" + tail +
                             crlf("\n%%EndFont\n");
    const std::string sent = download();
    ASSERT_GE(sent.size(), font.size());
    EXPECT_EQ(sent.substr(sent.size() - font.size()), font);
  }
}

}  // namespace
}  // namespace psdrv::test
