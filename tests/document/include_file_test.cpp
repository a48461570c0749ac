// Escape 30 byte for byte: the text around an included file, the placement
// of its bounding box, what the filter changes in the copy, and the files
// that write nothing at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/driver_state.h"
#include "document/document_text.h"
#include "support/document_fixture.h"

namespace psdrv::test {
namespace {

constexpr std::int16_t kEscInclude = 30;
const std::string kPicture = "C:\\PIC.EPS";
const std::string kLetterHead = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 612 792\n";
const std::string kSmallHead = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n";
const std::string kNewLevel = "svobj restore gr gs /svobj save def\n";
const std::string kWholePageClip = "0 3299 2549 3299 2549 0 0 0 np mto lto lto lto clip np\n";
// The letter box placed into (100, 200)-(1299, 1099), stretched.
const std::string kLetterStretched =
    "100 3099 100 2200 1299 2200 1299 3099 np mto lto lto lto clip np\n"
    "100 2200 translate 300 72 div dup scale\n"
    "1200 300 div 613 72 div div 900 300 div 793 72 div div scale\n"
    "0 0 translate\n";
const std::vector<std::int16_t> kTarget = {100, 200, 1299, 1099};

// The first read takes 1024 bytes; each later one starts 13 bytes before the
// end of the block before it.
constexpr std::size_t kFirstBoundary = 1024;
constexpr std::size_t kSecondBoundary = 1024 + 1024 - 13;

std::vector<std::int16_t> include_words(const std::string& name, std::int16_t keep = 0,
                                        std::int16_t request = 1) {
  std::vector<std::int16_t> words = {request, keep, 0};
  for (char c : name) words.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(c)));
  return words;
}

// head, then filler lines up to position at, then text starting there.
std::string placed_at(const std::string& head, std::size_t at, const std::string& text) {
  std::string file = head;
  while (file.size() + 1 < at) file += file.size() % 64 == 63 ? '\n' : '.';
  file += '\n';
  return file + text;
}

std::string little_endian(std::uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// A file with the binary header: 30 bytes, then the section, then a preview.
std::string with_binary_header(const std::string& section, const std::string& preview,
                               std::uint32_t length_given) {
  return "\xC5\xD0\xD3\xC6" + little_endian(30) + little_endian(length_given) + std::string(18, '\0') +
         section + preview;
}
std::string with_binary_header(const std::string& section, const std::string& preview) {
  return with_binary_header(section, preview, static_cast<std::uint32_t>(section.size()));
}

class IncludeFile : public DocumentTest {
 protected:
  // Places the file into the rectangle; returns what the escape wrote.
  std::string include(const std::string& contents, std::int16_t keep = 0,
                      const std::vector<std::int16_t>& target = kTarget) {
    files.add_file(kPicture, contents);
    return include_named(kPicture, keep, target);
  }
  std::string include_named(const std::string& name, std::int16_t keep = 0,
                            const std::vector<std::int16_t>& target = kTarget) {
    const int handles = files.open_handles();
    std::string written = written_by(5, include_words(name, keep), target, kEscInclude);
    EXPECT_EQ(files.open_handles(), handles) << "the included file is closed again";
    return written;
  }
  // What reached the printer of the file itself.
  std::string copy_of(const std::string& contents) {
    const std::string written = include(contents);
    const std::string begin = crlf("%%BeginFile: " + kPicture + "\n");
    const std::string end = crlf("\n%%EndFile\n");
    const std::size_t from = written.find(begin);
    const std::size_t to = written.rfind(end);
    if (from == std::string::npos || to == std::string::npos || to < from) {
      ADD_FAILURE() << "no included file in: " << written;
      return {};
    }
    return written.substr(from + begin.size(), to - from - begin.size());
  }
  // The escape's whole text around the file's bytes: the file's frame of
  // the preamble inside the comments' lines.
  static std::string around(const std::string& placement, const std::string& body,
                            const std::string& held_state) {
    return crlf(kNewLevel + placement + "yaxfilebegin\n%%BeginFile: " + kPicture + "\n") + body +
           crlf("\n%%EndFile\nyaxfileend\n" + kNewLevel + held_state);
  }
  void clip_to_page() { call_with_points(129, {1}, {0, 0, 2549, 3299}); }

  // A file's body after a short head, as the filter leaves it.
  struct FilterCase {
    const char* name;
    std::string body;
    std::string copied;
  };
  void expect_filtered(const std::vector<FilterCase>& cases) {
    open_document();
    for (const FilterCase& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(copy_of(kSmallHead + c.body), kSmallHead + c.copied);
    }
  }
};

TEST_F(IncludeFile, PlacesTheLetterBoxStretchedIntoTheRectangle) {
  open_document();
  clip_to_page();
  const std::string file = kLetterHead + "0 0 moveto\n";
  EXPECT_EQ(include(file), around(kLetterStretched, file, kWholePageClip));
}

struct FitCase {
  const char* name;
  std::string box_line;
  std::int16_t keep;
  std::vector<std::int16_t> clip;  // opcode 129's corners
  std::string placement;
  std::string held_clip;
};

TEST_F(IncludeFile, FitsTheBoxIntoTheRectangle) {
  const FitCase cases[] = {
      {"relatively taller, kept: narrower and centred across",
       "%%BoundingBox: 0 0 612 792\n",
       1,
       {0, 0, 2549, 3299},
       "352 3099 352 2200 1047 2200 1047 3099 np mto lto lto lto clip np\n"
       "352 2200 translate 300 72 div dup scale\n"
       "696 300 div 613 72 div div 900 300 div 793 72 div div scale\n0 0 translate\n",
       kWholePageClip},
      {"relatively wider, kept: lower and centred down",
       "%%BoundingBox: 0 0 199 99\n",
       1,
       {0, 0, 2549, 3299},
       "100 2949 100 2350 1299 2350 1299 2949 np mto lto lto lto clip np\n"
       "100 2350 translate 300 72 div dup scale\n"
       "1200 300 div 200 72 div div 600 300 div 100 72 div div scale\n0 0 translate\n",
       kWholePageClip},
      {"relatively wider than a clip that is narrower than the rectangle: not centred",
       "%%BoundingBox: 0 0 199 99\n",
       1,
       {0, 0, 999, 3299},
       "100 3099 100 2500 999 2500 999 3099 np mto lto lto lto clip np\n"
       "100 2500 translate 300 72 div dup scale\n"
       "1200 300 div 200 72 div div 600 300 div 100 72 div div scale\n0 0 translate\n",
       "0 3299 999 3299 999 0 0 0 np mto lto lto lto clip np\n"},
      {"same proportions: nothing changes",
       "%%BoundingBox: 0 0 299 224\n",
       1,
       {0, 0, 2549, 3299},
       "100 3099 100 2200 1299 2200 1299 3099 np mto lto lto lto clip np\n"
       "100 2200 translate 300 72 div dup scale\n"
       "1200 300 div 300 72 div div 900 300 div 225 72 div div scale\n0 0 translate\n",
       kWholePageClip},
      {"a box away from the origin is moved onto it; corners given in any order clip the same",
       "%%BoundingBox: -10 20 89.4 119.5\n",
       0,
       {2549, 3299, 500, 700},
       "500 2599 500 2200 1299 2200 1299 2599 np mto lto lto lto clip np\n"
       "100 2200 translate 300 72 div dup scale\n"
       "1200 300 div 100 72 div div 900 300 div 101 72 div div scale\n10 -20 translate\n",
       "2549 0 500 0 500 2599 2549 2599 np mto lto lto lto clip np\n"},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_load();
    open_document();
    call_with_points(129, {1}, c.clip);
    const std::string file = "%!PS-Adobe-3.0\n" + c.box_line + "x\n";
    EXPECT_EQ(include(file, c.keep), around(c.placement, file, c.held_clip));
  }
}

TEST_F(IncludeFile, WithoutClippingEverSetTheWholePageLimitsThePlacement) {
  open_document();
  const std::string file = kLetterHead + "x\n";
  EXPECT_EQ(include(file), around(kLetterStretched, file, ""))
      << "an unset clip rectangle must not clip the file away to the point (0, 0)";

  call_with_points(129, {0}, {});
  EXPECT_EQ(include(file), around(kLetterStretched, file, "")) << "clipping turned off never set a rectangle";
}

TEST_F(IncludeFile, TheUnsetClipIsTheTurnedPageOnALandscapePage) {
  open_workstation();
  call(5, {1}, 27);
  call(10);
  const std::string file = kLetterHead + "x\n";
  EXPECT_EQ(include(file, 0, {2000, 100, 3199, 999}),
            around("2000 2449 2000 1550 3199 1550 3199 2449 np mto lto lto lto clip np\n"
                   "2000 1550 translate 300 72 div dup scale\n"
                   "1200 300 div 613 72 div div 900 300 div 793 72 div div scale\n0 0 translate\n",
                   file, ""));
}

TEST_F(IncludeFile, ALastDocumentsClipRectangleDoesNotLimitTheNext) {
  open_document();
  call_with_points(129, {1}, {0, 0, 500, 500});
  call(2);
  open_document();
  const std::string file = kLetterHead + "x\n";
  EXPECT_EQ(include(file), around(kLetterStretched, file, ""));
}

TEST_F(IncludeFile, SendsTheLineStateAndClipAgainAndForgetsWhatTheFileMayHaveChanged) {
  open_document();
  call(15, {3});
  call_with_points(16, {}, {5, 0});
  call_with_points(129, {1}, {100, 100, 1500, 1500});
  state.sent_mpf = 1;
  state.last_colour = 2;
  state.sent_font = 3;
  const std::string file = kLetterHead + "x\n";
  EXPECT_EQ(include(file),
            around("100 3099 100 2200 1299 2200 1299 3099 np mto lto lto lto clip np\n"
                   "100 2200 translate 300 72 div dup scale\n"
                   "1200 300 div 613 72 div div 900 300 div 793 72 div div scale\n0 0 translate\n",
                   file,
                   "[2 14]0 setdash\n5 setlinewidth\n"
                   "100 3199 1500 3199 1500 1799 100 1799 np mto lto lto lto clip np\n"));
  EXPECT_EQ(state.sent_mpf, kMpfNotSent);
  EXPECT_EQ(state.last_colour, kColourUnknown);
  EXPECT_EQ(state.sent_font, kNothingSent);
}

// The save level before the file moves the origin again as alpha text moved
// it (superscript 20 up, escape 21 five lines down), so the file moves as a
// bar would; the host's clip stays where it was on the page, which in the
// moved coordinates lies 230 units higher.
TEST_F(IncludeFile, TheFileMovesWithTheAlphaOriginAndTheHostsClipStays) {
  open_document();
  call_with_points(129, {1}, {0, 0, 2549, 1000});
  call_with_points(5, {}, {0, 100, 0, 349}, 21);
  call_with_points(5, {18, '6'}, {}, 25);
  const std::string file = kLetterHead + "x\n";
  const std::string origin = "0 20 translate\n0 -250 translate\n";
  EXPECT_EQ(include(file),
            around(origin + "100 3099 100 2529 1299 2529 1299 3099 np mto lto lto lto clip np\n"
                            "100 2200 translate 300 72 div dup scale\n"
                            "1200 300 div 613 72 div div 900 300 div 793 72 div div scale\n0 0 translate\n",
                   file, "0 3299 2549 3299 2549 2299 0 2299 np mto lto lto lto clip np\n" + origin));
}

TEST_F(IncludeFile, TheBoundingBoxMayStandInTheTrailer) {
  open_document();
  clip_to_page();
  const std::string head = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: (atend)\n";
  const std::string file = placed_at(head, 1500, "%%Trailer\n%%BoundingBox: 0 0 612 792\n%%EOF\n");
  EXPECT_EQ(include(file), around(kLetterStretched, file, kWholePageClip));
}

TEST_F(IncludeFile, FilesThatArePlacedNowhereWriteNothing) {
  const std::string atend = "%!PS-Adobe-3.0\n%%BoundingBox: (atend)\n";
  const std::string trailer = "%%Trailer\n%%BoundingBox: 0 0 10 10\n";
  const std::string long_name = "C:\\" + std::string(63, 'A');  // 66 characters
  const struct {
    const char* name;
    std::string file;
    std::vector<std::int16_t> target;
    std::int16_t keep = 0;
  } cases[] = {
      {"an empty file", "", kTarget},
      {"no PostScript mark in the first block", "%PS\n%%BoundingBox: 0 0 10 10\n", kTarget},
      {"the mark after the first block", placed_at("%\n", 1100, "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 10 10\n"),
       kTarget},
      {"no bounding box", "%!PS-Adobe-3.0\n%%Pages: 1\n", kTarget},
      {"the bounding box after the first block",
       placed_at("%!PS-Adobe-3.0\n", 1100, "%%BoundingBox: 0 0 10 10\n"), kTarget},
      {"(atend) in a file of 900 bytes", placed_at(atend, 900 - trailer.size(), trailer), kTarget},
      {"(atend) without a trailer", placed_at(atend, 1500, "%%BoundingBox: 0 0 10 10\n"), kTarget},
      {"(atend) with a trailer but no box in it", placed_at(atend, 1500, "%%Trailer\n%%EOF\n"), kTarget},
      {"(atend) with the trailer before the last block",
       placed_at(atend, 100, placed_at("%%Trailer\n%%BoundingBox: 0 0 10 10\n", 1200, "x\n")), kTarget},
      {"a box of no width", "%!PS-Adobe-3.0\n%%BoundingBox: 10 0 9 10\n", kTarget},
      {"a box of negative height", "%!PS-Adobe-3.0\n%%BoundingBox: 0 10 10 5\n", kTarget},
      {"a box too wide to write", "%!PS-Adobe-3.0\n%%BoundingBox: -30000 0 30000 10\n", kTarget},
      {"a rectangle of no width", kSmallHead, {100, 200, 99, 1099}},
      {"kept proportions that leave no height", "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 30000 0\n", kTarget, 1},
      {"a binary header whose section holds no box",
       with_binary_header("%!PS-Adobe-3.0\n", "%%BoundingBox: 0 0 10 10\n", 15), kTarget},
      {"a binary header with its section before the file's start",
       "\xC5\xD0\xD3\xC6" + little_endian(0xFFFFFFF0u) + little_endian(100) + kSmallHead, kTarget},
      {"a binary header with a negative length", with_binary_header(kSmallHead, "", 0x80000000u), kTarget},
      {"a binary header cut short", std::string("\xC5\xD0\xD3\xC6\x1e\0\0", 7), kTarget},
  };
  open_document();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(include(c.file, c.keep, c.target), "");
  }
  EXPECT_EQ(include_named("C:\\MISSING.EPS"), "") << "a file that does not open";

  files.add_file(long_name, kSmallHead);
  EXPECT_EQ(include_named(long_name), "") << "a name longer than 65 characters is refused, not cut";
  files.add_file(long_name.substr(0, 65), kSmallHead);
  EXPECT_NE(include_named(long_name.substr(0, 65)), "") << "65 characters are fine";
  files.add_file("C:\\A\nB", kSmallHead);
  EXPECT_EQ(include_named("C:\\A\nB"), "") << "a line feed would end the comment that names the file";
}

TEST_F(IncludeFile, OnlyTheRequestOneIncludesAnythingButEveryRequestWritesThePrologFirst) {
  files.add_file(kPicture, kSmallHead);
  for (std::int16_t request : {0, 2, -1}) {
    SCOPED_TRACE(request);
    fresh_load();
    open_workstation();
    mark();
    call_with_points(5, include_words(kPicture, 0, request), kTarget, kEscInclude);
    EXPECT_EQ(state.prolog_pending, 0);
    const std::string written = since_mark();
    EXPECT_NE(written.find("%%BoundingBox: 0 0 611 791"), std::string::npos);
    ASSERT_GE(written.size(), crlf(kFirstPage).size());
    EXPECT_EQ(written.substr(written.size() - crlf(kFirstPage).size()), crlf(kFirstPage))
        << "and nothing after it";
  }
}

TEST_F(IncludeFile, TheFilterBlanksPageOperatorsThatStandAsWordsOfTheirOwn) {
  expect_filtered({
      {"a final showpage", "0 0 moveto\nshowpage\n", "0 0 moveto\n        \n"},
      {"showpage as the file's last bytes", "showpage", "        "},
      {"every word, with any blank or control byte around it",
       "copypage\terasepage\r\ninitgraphics showpage\n", "        \t         \r\n                     \n"},
      {"a definition of showpage keeps every showpage of the block", "/showpage {} def\nshowpage\n",
       "/showpage {} def\nshowpage\n"},
      {"blanking stops at the first occurrence inside a longer token",
       "erasepage myerasepage erasepage\ncopypage\n", "          myerasepage erasepage\n        \n"},
      {"a word followed by a letter is not the word", "showpages\n", "showpages\n"},
      {"the end-of-file and end-of-job bytes become blanks", "a\x1a\x04 b\x04\n", "a   b \n"},
  });
}

TEST_F(IncludeFile, TheFirstByteOfTheFileIsNeverChanged) {
  open_document();
  const std::string file = "\x04" + kSmallHead + "\x04x\x1a\n";
  EXPECT_EQ(copy_of(file), "\x04" + kSmallHead + " x \n");
}

TEST_F(IncludeFile, ABlocksDefinitionOfShowpageStopsItsBlankingOnlyInThatBlock) {
  open_document();
  const std::string file = placed_at(kSmallHead + "/showpage {} def\nshowpage\n", 1500, "showpage\n");
  std::string expected = file;
  expected.replace(1500, 8, "        ");
  EXPECT_EQ(copy_of(file), expected);
}

TEST_F(IncludeFile, TheFirstCallOfEachSetUpProcedureGoesToItsSubstitute) {
  expect_filtered({
      {"the calls of a document of this driver",
       "684 864 0 1 /letter YAXINIDOC yaxinit\n1 2549 2550 3300 false YAXMATINI\n",
       "684 864 0 1 /letter YAXINISUB yaxinit\n1 2549 2550 3300 false YAXMATSUB\n"},
      {"the earlier names", "QZ_INIDOC QZ_MATINI\n", "QZ_INISUB QZ_MATSUB\n"},
      {"only the first call in a block", "YAXMATINI YAXMATINI\n", "YAXMATSUB YAXMATINI\n"},
      {"a definition first keeps the block's calls", "/YAXINIDOC { } def YAXINIDOC\n",
       "/YAXINIDOC { } def YAXINIDOC\n"},
  });
}

TEST_F(IncludeFile, ACallInALaterBlockThanItsDefinitionIsRedirected) {
  open_document();
  const std::string file = placed_at(kSmallHead + "/YAXMATINI { pop } def\n", 1300, "1 YAXMATINI\n");
  std::string expected = file;
  expected.replace(1300, 11, "1 YAXMATSUB");
  EXPECT_EQ(copy_of(file), expected);
}

// A word that straddles two reads, at every split and across the first two
// boundaries, is blanked or redirected as if it lay within one block.
TEST_F(IncludeFile, WordsAcrossReadsAreFoundAtEverySplit) {
  const struct {
    std::string word;
    std::string replaced;
  } words[] = {
      {"showpage", "        "},         {"copypage", "        "},   {"erasepage", "         "},
      {"initgraphics", "            "}, {"QZ_MATINI", "QZ_MATSUB"}, {"YAXMATINI", "YAXMATSUB"},
      {"QZ_INIDOC", "QZ_INISUB"},       {"YAXINIDOC", "YAXINISUB"},
  };
  open_document();
  for (const auto& w : words) {
    for (std::size_t boundary : {kFirstBoundary, kSecondBoundary}) {
      for (std::size_t split = 0; split <= w.word.size(); ++split) {
        const std::size_t at = boundary - split;
        SCOPED_TRACE(w.word + " at " + std::to_string(at));
        const std::string file = placed_at(kSmallHead, at, w.word + "\n" + std::string(40, '.') + "\n");
        std::string expected = file;
        expected.replace(at, w.word.size(), w.replaced);
        EXPECT_EQ(copy_of(file), expected);
      }
    }
  }
}

TEST_F(IncludeFile, AWordThatEndsABlockIsJudgedByTheByteThatTheNextReadBrings) {
  open_document();
  const std::string joined = placed_at(kSmallHead, kFirstBoundary - 8, "showpagex\n");
  EXPECT_EQ(copy_of(joined), joined);
  const std::string alone = placed_at(kSmallHead, kFirstBoundary - 8, "showpage\n");
  std::string expected = alone;
  expected.replace(kFirstBoundary - 8, 8, "        ");
  EXPECT_EQ(copy_of(alone), expected);
}

TEST_F(IncludeFile, ABinaryHeadersSectionIsCopiedWithoutThePreviewAfterIt) {
  const std::string preview = std::string("II*") + '\0' + " showpage \x04 preview bytes";
  open_document();
  const std::string section = kSmallHead + "0 0 moveto\nshowpage\n";
  EXPECT_EQ(copy_of(with_binary_header(section, preview)), kSmallHead + "0 0 moveto\n        \n");

  const std::string long_section = placed_at(kSmallHead, 2500, "0 0 moveto\nshowpage");
  std::string expected = long_section;
  expected.replace(expected.size() - 8, 8, "        ");
  EXPECT_EQ(copy_of(with_binary_header(long_section, preview)), expected)
      << "the section's end is a word boundary, whatever byte the preview starts with";
}

TEST_F(IncludeFile, ABinaryHeadersBoxMayStandInTheSectionsTrailer) {
  open_document();
  clip_to_page();
  const std::string section = placed_at("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: (atend)\n", 1400,
                                        "%%Trailer\n%%BoundingBox: 0 0 612 792\n");
  const std::string written = include(with_binary_header(section, std::string(2000, 'P')));
  EXPECT_EQ(written, around(kLetterStretched, section, kWholePageClip));
}

TEST_F(IncludeFile, ASectionLongerThanTheFileIsCopiedToTheFilesEnd) {
  open_document();
  const std::string section = placed_at(kSmallHead, 1100, "showpage");
  std::string expected = section;
  expected.replace(expected.size() - 8, 8, "        ");
  const std::string written = copy_of(with_binary_header(section, "", 100000));
  EXPECT_EQ(written, expected) << "the file's true end is a word boundary";
}

}  // namespace
}  // namespace psdrv::test
