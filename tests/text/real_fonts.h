// Real Type 1 fonts for the tests, made from the URW base 35 fonts with the
// Type 1 tools: t1disasm and t1asm put a font into the clean .PFB form
// (the .t1 files keep their closing zeros in a form that t1ascii takes for
// data), t1ascii makes the .PFA form of that .PFB. Nothing is committed:
// each test makes the files it needs.
#pragma once

#include <string>

namespace psdrv::test {

struct RealFont {
  bool ok = false;
  std::string pfb;  // the .PFB file's bytes
  std::string pfa;  // what t1ascii makes of it
  std::string log;  // what went wrong
};

// True when the tools and the fonts are installed.
bool real_fonts_available();

// The URW font of that file base name (for example "NimbusSans-Regular"),
// renamed inside the file to font_name unless that is empty.
RealFont make_real_font(const std::string& urw_base, const std::string& font_name = "");

}  // namespace psdrv::test

#define PSDRV_SKIP_WITHOUT_REAL_FONTS()                                                  \
  do {                                                                                   \
    if (!::psdrv::test::real_fonts_available())                                          \
      GTEST_SKIP() << "the packages fonts-urw-base35 and t1utils are needed for the real " \
                      "fonts of this test";                                              \
  } while (false)
