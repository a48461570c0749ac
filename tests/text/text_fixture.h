// The fixture of the text tests: a document on simulated files whose font
// directory is the default one, C:\PSFONTS\, and helpers that make outline
// font files and define fonts before the prolog lists them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/document_fixture.h"
#include "support/font_programs.h"

namespace psdrv::test {

inline constexpr const char* kFontDirectory = "C:\\PSFONTS\\";

// The character codes of a text, one word a byte.
std::vector<std::int16_t> text_codes(const std::string& text);

class TextTest : public DocumentTest {
 protected:
  // A file in the font directory.
  void add_font_file(const std::string& name, const std::string& bytes);
  // Escape 26 for a font with an outline file, or a resident one (file null).
  void define_font(std::int16_t face, std::int16_t style, const std::string& ps_name,
                   const char* file, std::int16_t encode = 0);
  // Opens the workstation, defines the fonts that define_fonts() gives,
  // writes the prolog and sets the mark.
  void open_text_document();
  virtual void define_fonts() {}

  // The text calls, as the host makes them.
  std::string graphic_text(std::int16_t x, std::int16_t y, const std::vector<std::int16_t>& codes);
  std::string alpha_text(const std::vector<std::int16_t>& codes);
};

}  // namespace psdrv::test
