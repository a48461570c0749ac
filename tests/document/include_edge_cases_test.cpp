// Escape 30 at the edges of its rules: names with blanks or a word 0, any
// word other than 0 for the proportions, the creator line as the mark of
// PostScript, the 20 bytes in which "(atend)" counts, a part of exactly the
// 1024 bytes the trailer is looked for in, the box after "%%Trailer", a
// binary header's section beyond the first block, the centring when the
// rectangle is exactly as wide or as high as the clip, and a set-up call in
// the very first bytes of a file. The checks look at the placement and the
// copy, not at the text the escape writes around them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/document_fixture.h"

namespace psdrv::test {
namespace {

constexpr std::int16_t kEscInclude = 30;
const std::string kPicture = "C:\\PIC.EPS";
const std::string kSmallHead = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n";
const std::vector<std::int16_t> kTarget = {100, 200, 1299, 1099};

std::vector<std::int16_t> words_of(const std::string& name) {
  std::vector<std::int16_t> words;
  for (char c : name) words.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(c)));
  return words;
}

std::string little_endian(std::uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// text, padded with comment lines to exactly size bytes.
std::string padded_to(const std::string& head, std::size_t size, const std::string& tail) {
  std::string file = head;
  while (file.size() + tail.size() < size) {
    file += std::string(std::min<std::size_t>(63, size - tail.size() - file.size() - 1), '%') + "\n";
  }
  return file + tail;
}

class IncludeEdgeCases : public DocumentTest {
 protected:
  void SetUp() override {
    open_document();
    call_with_points(129, {1}, {0, 0, 2549, 3299});
  }
  // What escape 30 wrote for the name words, the proportions word and the
  // rectangle.
  std::string include_words(const std::vector<std::int16_t>& name, std::int16_t keep = 0,
                            const std::vector<std::int16_t>& target = kTarget) {
    std::vector<std::int16_t> words = {1, keep, 0};
    words.insert(words.end(), name.begin(), name.end());
    return written_by(5, words, target, kEscInclude);
  }
  std::string include(const std::string& contents, std::int16_t keep = 0,
                      const std::vector<std::int16_t>& target = kTarget) {
    files.add_file(kPicture, contents);
    return include_words(words_of(kPicture), keep, target);
  }
  static bool holds(const std::string& written, const std::string& text) {
    return written.find(crlf(text)) != std::string::npos;
  }
  // The scale line of a box bw x bh points placed stretched into kTarget.
  static std::string scale_for(int bw, int bh) {
    return "1200 300 div " + std::to_string(bw) + " 72 div div 900 300 div " + std::to_string(bh) +
           " 72 div div scale\n";
  }
};

TEST_F(IncludeEdgeCases, TheNameMayHoldBlanksAndEndsAtAWordZero) {
  files.add_file("C:\\MY PIC.EPS", kSmallHead);
  const std::string spaced = include_words(words_of("C:\\MY PIC.EPS"));
  EXPECT_TRUE(holds(spaced, "%%BeginFile: C:\\MY PIC.EPS\n")) << spaced;
  EXPECT_NE(spaced.find(kSmallHead), std::string::npos);

  files.add_file(kPicture, kSmallHead);
  std::vector<std::int16_t> cut = words_of(kPicture);
  cut.push_back(0);
  for (std::int16_t w : words_of("X")) cut.push_back(w);
  const std::string ended = include_words(cut);
  EXPECT_TRUE(holds(ended, "%%BeginFile: " + kPicture + "\n")) << "the name ends at the word 0: " << ended;
}

TEST_F(IncludeEdgeCases, EveryWordButZeroKeepsTheProportions) {
  const std::string kept = include(kSmallHead, 1);
  // The square box in 1200 x 900 units: 900 wide, centred.
  ASSERT_TRUE(holds(kept, "250 2200 translate 300 72 div dup scale\n"
                          "900 300 div 11 72 div div 900 300 div 11 72 div div scale\n"))
      << kept;
  for (const std::int16_t keep : {2, -1, 256, -32768}) {
    SCOPED_TRACE(keep);
    EXPECT_EQ(include(kSmallHead, keep), kept);
  }
  EXPECT_TRUE(holds(include(kSmallHead, 0), scale_for(11, 11)));
}

TEST_F(IncludeEdgeCases, TheCreatorLineAloneMarksAFileAsPostScript) {
  const std::string file = "%%Title: drawing\n%%Creator: YAX\n%%BoundingBox: 0 0 10 10\n0 0 moveto\n";
  const std::string written = include(file);
  EXPECT_NE(written.find(file), std::string::npos) << written;
}

// "(atend)" counts within the 20 bytes after "%%BoundingBox:"; further on,
// the numbers before it are the box.
TEST_F(IncludeEdgeCases, AtendCountsWithinTwentyBytesOfTheBoxComment) {
  const std::string trailer = "%%Trailer\n%%BoundingBox: 0 0 612 792\n";
  struct Case {
    const char* what;
    std::string box_line;  // 20 bytes after the comment: " 1 2 30 40   (atend)"
    std::string scale;
  } cases[] = {
      {"(atend) ends the 20 bytes", "%%BoundingBox: 1 2 30 40   (atend)\n", scale_for(613, 793)},
      {"(atend) one byte further", "%%BoundingBox: 1 2 30 40    (atend)\n", scale_for(30, 39)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string written = include(padded_to("%!PS-Adobe-3.0\n" + c.box_line, 2000, trailer));
    EXPECT_TRUE(holds(written, c.scale)) << written.substr(0, 300);
  }
}

// The trailer's box is looked for in the last 1024 bytes of the PostScript
// part, after "%%Trailer": a part of exactly 1024 bytes has them all, and a
// box comment before the trailer is not the one.
TEST_F(IncludeEdgeCases, TheTrailersBoxIsTheOneAfterTrailerInTheLast1024Bytes) {
  const std::string head = "%!PS-Adobe-3.0\n%%BoundingBox: (atend)\n";
  const std::string trailer = "%%Trailer\n%%BoundingBox: 0 0 612 792\n";
  const std::string whole = padded_to(head, 1024, trailer);
  ASSERT_EQ(whole.size(), 1024u);
  EXPECT_TRUE(holds(include(whole), scale_for(613, 793)));
  EXPECT_EQ(include(padded_to(head, 1023, trailer)), "") << "a part shorter than 1024 bytes";

  const std::string decoy = padded_to(head, 2000, "%%BoundingBox: 0 0 99 99\n" + trailer);
  EXPECT_TRUE(holds(include(decoy), scale_for(613, 793)));
}

TEST_F(IncludeEdgeCases, ABinaryHeadersBoxIsLookedForInItsSectionBeyondTheFirstBlock) {
  const std::string section = kSmallHead + "0 0 moveto\n";
  const std::string file = "\xC5\xD0\xD3\xC6" + little_endian(3000) + little_endian(static_cast<std::uint32_t>(section.size())) +
                           std::string(3000 - 12, 'P') + section;
  const std::string written = include(file);
  EXPECT_TRUE(holds(written, scale_for(11, 11))) << written.substr(0, 300);
  EXPECT_NE(written.find(section), std::string::npos);
}

// With the proportions kept, a rectangle exactly as wide as the clip is
// still centred down, and one exactly as high as it centred across.
TEST_F(IncludeEdgeCases, ARectangleAsWideOrAsHighAsTheClipIsCentred) {
  struct Case {
    const char* what;
    std::vector<std::int16_t> clip;
    std::string box;
    std::string origin;  // the lower left corner the file is moved to
  } cases[] = {
      {"relatively wider, as wide as the clip", {100, 0, 1299, 3299}, "0 0 199 99", "100 2350"},
      {"relatively taller, as high as the clip", {0, 200, 2549, 1099}, "0 0 99 199", "475 2200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    call_with_points(129, {1}, c.clip);
    const std::string written = include("%!PS-Adobe-3.0\n%%BoundingBox: " + c.box + "\nx\n", 1);
    EXPECT_TRUE(holds(written, c.origin + " translate 300 72 div dup scale\n")) << written.substr(0, 300);
  }
}

// Every search of the filter starts at the part's second byte: a set-up
// call in the very first bytes stays, the next one is redirected.
TEST_F(IncludeEdgeCases, ASetUpCallInTheFirstBytesStaysAndTheNextIsRedirected) {
  const std::string file = "YAXMATINI %!PS-Adobe-3.0\n%%BoundingBox: 0 0 10 10\n1 2 3 4 5 YAXMATINI\n";
  const std::string written = include(file);
  EXPECT_NE(written.find("YAXMATINI %!PS-Adobe-3.0\n%%BoundingBox: 0 0 10 10\n1 2 3 4 5 YAXMATSUB\n"),
            std::string::npos)
      << written;
}

}  // namespace
}  // namespace psdrv::test
