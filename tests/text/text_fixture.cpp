/*
 * Feeds font files, font definitions and text calls to the document fixture. A derived test
 * chooses its fonts in define_fonts(), which open_text_document() runs between opening the
 * workstation and call 10.
 */
#include "text/text_fixture.h"

namespace psdrv::test {

void TextTest::add_font_file(const std::string& name, const std::string& bytes) {
  files.add_file(std::string(kFontDirectory) + name,
                 std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

void TextTest::define_font(std::int16_t face, std::int16_t style, const std::string& ps_name,
                           const char* file, std::int16_t encode) {
  HostCall c = define_font_call(0, face, style, encode, ps_name, file);
  call(c);
}

void TextTest::open_text_document() {
  open_workstation();
  define_fonts();
  call(10);
  mark();
}

std::string TextTest::graphic_text(std::int16_t x, std::int16_t y,
                                   const std::vector<std::int16_t>& text) {
  return written_by(8, text, {x, y});
}

std::string TextTest::alpha_text(const std::vector<std::int16_t>& text) {
  return written_by(5, text, {}, 25);
}

std::vector<std::int16_t> text_codes(const std::string& text) {
  std::vector<std::int16_t> out;
  // The cast keeps bytes above 127 positive where char is signed: 0xE9 gives 233, not -23.
  for (char c : text) out.push_back(static_cast<std::uint8_t>(c));
  return out;
}

}  // namespace psdrv::test
