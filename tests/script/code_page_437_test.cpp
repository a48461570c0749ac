// Code page 437 and UTF-8: every code from 80h on has one character and
// back, UTF-8 is read strictly, and the writer's UTF-8 reads back as the
// code.
#include "code_page_437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace psdrv::script {
namespace {

// These tests check the code page table in both directions, and then the UTF-8 writer and reader
// that carry its characters. A code goes to a character and back and must arrive unchanged; for
// the codes from 80h on, the trip is repeated through UTF-8 text. The last test gives the reader
// malformed bytes, which it must refuse without moving its position.
TEST(CodePage437, EveryCodeHasOneCharacterAndBack) {
  std::set<char32_t> characters;
  for (int code = 0; code < 256; ++code) {
    const char32_t c = code_page_437_character(static_cast<std::uint8_t>(code));
    // insert() reports false for a character already in the set, so this proves that no two of the
    // 256 codes share one.
    EXPECT_TRUE(characters.insert(c).second) << code;
    EXPECT_EQ(code_page_437_code(c), code);
    if (code < 0x80) {
      EXPECT_EQ(c, static_cast<char32_t>(code));
    }
  }
  EXPECT_EQ(code_page_437_character(0x82), U'é');
  EXPECT_EQ(code_page_437_character(0x9C), U'£');
  EXPECT_EQ(code_page_437_character(0xE1), U'ß');
  EXPECT_EQ(code_page_437_character(0xC9), U'╔');
  EXPECT_EQ(code_page_437_character(0xFF), U'\u00A0');
  // The answer for a missing character is -1 because 0 is itself a valid code, that of U+0000.
  for (const char32_t lacking : {U'€', U'Œ', U'“', U'ã', U'\U0010FFFF'}) {
    EXPECT_EQ(code_page_437_code(lacking), -1) << unicode_name(lacking);
  }
}

TEST(CodePage437, TheUtf8OfEachCodeReadsBackAsItsCharacter) {
  for (int code = 0x80; code < 256; ++code) {
    std::string text;
    append_code_page_437(static_cast<std::uint8_t>(code), text);
    std::size_t pos = 0;
    char32_t c = 0;
    ASSERT_EQ(read_utf8(text, pos, c), Utf8Read::kCharacter) << code;
    // Reaching the end shows that the code was written as exactly one character with nothing after
    // it.
    EXPECT_EQ(pos, text.size());
    EXPECT_EQ(code_page_437_code(c), code);
  }
}

TEST(CodePage437, Utf8IsReadStrictly) {
  // Overlong forms spell a small value in too many bytes: C0 AF would decode to 2F, the slash. ED
  // A0 80 would give D800, a surrogate. F4 8F BF BF is 10FFFF, the last valid value, and F4 90 80
  // 80 would be 110000.
  const struct {
    std::string text;
    bool good;
    char32_t character;
  } cases[] = {
      {"\xC3\xA9", true, U'é'},
      {"\xE2\x82\xAC", true, U'€'},
      {"\xF0\x9F\x98\x80", true, char32_t{0x1F600}},
      {"\xF4\x8F\xBF\xBF", true, char32_t{0x10FFFF}},
      {"\xE9", false, 0},               // Latin-1, not UTF-8
      {"\xC3", false, 0},               // cut short
      {"\xC3\x41", false, 0},           // no continuation byte
      {"\x80", false, 0},               // a continuation byte first
      {"\xC0\xAF", false, 0},           // overlong
      {"\xE0\x80\xAF", false, 0},       // overlong
      {"\xF0\x80\x80\xAF", false, 0},   // overlong
      {"\xED\xA0\x80", false, 0},       // a surrogate
      {"\xF4\x90\x80\x80", false, 0},   // beyond U+10FFFF
      {"\xF8\x88\x80\x80\x80", false, 0},
      {"\xFF", false, 0},
  };
  for (const auto& c : cases) {
    std::size_t pos = 0;
    char32_t read = 0;
    const Utf8Read result = read_utf8(c.text, pos, read);
    EXPECT_EQ(result == Utf8Read::kCharacter, c.good) << unicode_name(read);
    if (c.good) {
      EXPECT_EQ(read, c.character);
      EXPECT_EQ(pos, c.text.size());
    } else {
      // The position stays on the bad byte, so the caller can still tell where it is.
      EXPECT_EQ(pos, 0u) << "nothing is taken";
    }
  }
  // The number is padded to at least four hexadecimal digits, so E9 gives U+00E9, while larger
  // values keep all their digits.
  EXPECT_EQ(unicode_name(U'€'), "U+20AC");
  EXPECT_EQ(unicode_name(U'é'), "U+00E9");
  EXPECT_EQ(unicode_name(char32_t{0x1F600}), "U+1F600");
}

}  // namespace
}  // namespace psdrv::script
