// The document that open and close workstation write around no drawing, and
// how the prolog follows the page size, margins, orientation and settings.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "core/driver_state.h"
#include "document/document_text.h"
#include "support/document_fixture.h"

namespace psdrv::test {
namespace {

class EmptyDocumentTest : public DocumentTest {
 protected:
  // The prolog as written for the given page text, with no preamble files.
  static std::string prolog(const std::string& box, const std::string& operands,
                            const std::string& matrix, const std::string& fonts = kBuiltinFontArray) {
    return crlf("%%BoundingBox: 0 0 " + box + "\n%%EndComments\ngsave\n" + kGuardText + operands +
                "YAXINIDOC yaxinit\n" + matrix + "YAXMATINI\n" + fonts + kFirstPage);
  }
  static std::string trailer(const std::string& pages, bool end_of_job = true) {
    return crlf("svobj restore gr end grestore\n%%Trailer\n%%Pages: " + pages + "\n%%EOF\n") +
           (end_of_job ? std::string(1, '\x04') : std::string());
  }
};

TEST_F(EmptyDocumentTest, OpenAndCloseWriteTheWholeEmptyDocument) {
  open_workstation();
  EXPECT_EQ(output(), crlf(kHeaderLines)) << "the prolog waits for the first call that draws";
  call(2);
  EXPECT_EQ(files.contents(kDocumentFile),
            crlf(kHeaderLines) + prolog("611 791 ", "684 864 0 1 /letter ", "1 2549 2550 3300 false ") +
                trailer("0 "));
  EXPECT_EQ(files.open_handles(), 0);
}

struct PageCase {
  const char* what;
  std::vector<std::int16_t> words;
  std::string box;
  std::string operands;
  std::string matrix;
};

class PageSizeTest : public EmptyDocumentTest, public ::testing::WithParamInterface<PageCase> {};

std::vector<std::int16_t> custom_page(std::int16_t width, std::int16_t height) {
  std::vector<std::int16_t> words = open_words(255);
  words.resize(103, 0);
  words[101] = width;
  words[102] = height;
  return words;
}

TEST_P(PageSizeTest, PrologFollowsThePageSize) {
  const PageCase& c = GetParam();
  open_document(c.words);
  EXPECT_EQ(output(), crlf(kHeaderLines) + prolog(c.box, c.operands, c.matrix)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PageSizeTest,
    ::testing::Values(
        PageCase{"A4", open_words(21), "595 841 ", "668 914 0 1 /a4 ", "1 2480 2481 3507 false "},
        PageCase{"11 x 17", open_words(41), "791 1223 ", "842 1296 0 1 /qzothersize ",
                 "1 3299 3300 5100 false "},
        PageCase{"index 55", open_words(55), "1295 1727 ", "842 1800 0 1 /qzothersize ",
                 "1 3508 3509 7200 false "},
        PageCase{"half letter", open_words(3), "395 611 ", "468 684 0 1 /qzothersize ",
                 "1 1649 1650 2550 false "},
        PageCase{"B5", open_words(6), "498 708 ", "571 781 0 1 /b5 ", "1 2078 2079 2952 false "},
        PageCase{"legal", open_words(31), "611 1007 ", "684 1080 0 1 /legal ",
                 "1 2549 2550 4200 false "},
        PageCase{"index 60 is letter", open_words(60), "611 791 ", "684 864 0 1 /letter ",
                 "1 2549 2550 3300 false "},
        PageCase{"custom letter", custom_page(850, 1100), "611 791 ", "684 864 0 1 /letter ",
                 "1 2549 2550 3300 false "},
        PageCase{"custom square", custom_page(333, 333), "239 239 ", "312 312 0 1 /qzothersize ",
                 "1 998 999 999 false "},
        // Sizes past 16 bits are taken as the largest page that fits.
        PageCase{"custom too large", custom_page(20000, 32767), "7865 7865 ",
                 "842 1853 0 1 /qzothersize ", "1 32765 32766 32766 false "}),
    [](const ::testing::TestParamInfo<PageCase>& param_info) {
      std::string name = param_info.param.what;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST_F(EmptyDocumentTest, MarginsFromTheConfigurationShrinkThePage) {
  files.add_file("C:\\DRIVER\\POSTSCPT.CNF", "margins(36 36 36 36)\r\n");
  const HostCall open = open_workstation();
  EXPECT_EQ(open.int_out[0], 2249);
  EXPECT_EQ(open.int_out[1], 2999);
  call(10);
  EXPECT_EQ(output(), crlf(kHeaderLines) +
                          prolog("539 719 ", "612 792 0 1 /qzothersize ", "1 2249 2250 3000 false "));
}

TEST_F(EmptyDocumentTest, LandscapeTurnsThePageFrameAfterTheMatrix) {
  open_workstation();
  call(5, {1}, 27);
  call(10);
  EXPECT_EQ(output(), crlf(kHeaderLines) +
                          prolog("611 791 ", "684 864 0 1 /letter ", "1 2549 2550 3300 true "));
  EXPECT_EQ(state.page_max_x, 3299);
  EXPECT_EQ(state.page_max_y, 2549);
  HostCall inquiry = call(102, {0});
  EXPECT_EQ(inquiry.int_out[0], 3299);
  EXPECT_EQ(inquiry.int_out[1], 2549);
  mark();
  HostCall line;
  line.control[0] = 6;
  line.pts_in = {0, 0, 3299, 2549};
  call(line);
  EXPECT_NE(since_mark().find(crlf("3299 0 1 0 2549 path\n")), std::string::npos)
      << "points are flipped against the turned page: " << since_mark();
}

TEST_F(EmptyDocumentTest, SettingEscapesBeforeThePrologReachIt) {
  open_workstation();
  call(5, {55, 0}, 31);  // scale 2.19
  call(5, {3}, 28);      // three copies
  call(5, {-4}, 29);     // option, unchecked
  call(5, {}, 12374);    // exempt, no entry
  EXPECT_EQ(output(), crlf(kHeaderLines)) << "exempt calls leave the prolog pending";
  call(10);
  EXPECT_EQ(output(), crlf(kHeaderLines) +
                          prolog("611 791 ", "684 864 -4 3 /letter ", "2.19 2549 2550 3300 false "));
}

TEST_F(EmptyDocumentTest, InitFactorValues) {
  struct Case {
    std::int16_t value, second;
    const char* scale;
  } cases[] = {{50, 0, "1.55 "}, {55, 0, "2.19 "}, {51, 0, "1 "}, {55, 1, "1 "}};
  for (const Case& c : cases) {
    fresh_load();
    files = SimDosFiles{};
    open_workstation();
    call(5, {c.value, c.second}, 31);
    call(10);
    EXPECT_NE(output().find(crlf(std::string(c.scale) + "2549 2550 3300 false YAXMATINI\n")),
              std::string::npos)
        << c.value << "," << c.second;
  }
}

TEST_F(EmptyDocumentTest, FontsDefinedBeforeThePrologAreInTheArrayAfterItNot) {
  auto define = [this](const char* name) {
    HostCall c;
    c.control[0] = 5;
    c.control[5] = 26;
    c.int_in = {0, 40, 0, 0, 0};
    for (const char* p = name; *p != '\0'; ++p) c.int_in.push_back(static_cast<std::int16_t>(*p));
    call(c);
  };
  open_workstation();
  define("Palatino-Roman");
  EXPECT_EQ(output(), crlf(kHeaderLines));
  call(10);
  define("Bookman-Light");
  const std::string fonts = kBuiltinFontArray;
  std::string expected_fonts = fonts;
  expected_fonts.replace(expected_fonts.find("13 array"), 2, "14");
  expected_fonts += "/GPalatino-Roman addfont\n";
  EXPECT_EQ(output(), crlf(kHeaderLines) + prolog("611 791 ", "684 864 0 1 /letter ",
                                                  "1 2549 2550 3300 false ", expected_fonts));
}

TEST_F(EmptyDocumentTest, PreambleFilesAreCopiedWithoutTheEndOfFileByte) {
  files.add_file("C:\\DRIVER\\PS1.PRE", "%one\r\n/a 1 def\x1a\n");
  std::string big(3000, 'x');
  big[1500] = '\x1a';
  files.add_file("C:\\DRIVER\\PS2.PRE", big + "\n");
  open_document();
  std::string expected_big = big;
  expected_big.erase(1500, 1);
  const std::string text = output();
  const std::string head = crlf(kHeaderLines + "%%BoundingBox: 0 0 611 791 \n%%EndComments\n");
  ASSERT_EQ(text.substr(0, head.size()), head);
  EXPECT_EQ(text.substr(head.size(), 15 + expected_big.size() + 1 + 7),
            std::string("%one\r\n/a 1 def\n") + expected_big + "\n" + crlf("gsave\n"));
}

TEST_F(EmptyDocumentTest, PagesCopiesAndEndOfJob) {
  open_workstation();
  call(5, {2}, 28);
  for (int page = 0; page < 3; ++page) {
    call(4);
    call(5, {}, page % 2 == 0 ? 20 : 22);
  }
  call(3);  // an unmarked page end shows nothing
  call(2);
  const std::string text = files.contents(kDocumentFile);
  EXPECT_EQ(text.substr(text.size() - trailer("6 ").size()), trailer("6 "));
  std::size_t shows = 0;
  for (std::size_t at = text.find("showpage svobj"); at != std::string::npos;
       at = text.find("showpage svobj", at + 1)) {
    ++shows;
  }
  EXPECT_EQ(shows, 3U);
}

TEST_F(EmptyDocumentTest, MarkedPageAtCloseIsShownButNotCounted) {
  files.add_file("C:\\DRIVER\\POSTSCPT.CNF", "eoftype(MAC)\r\n");
  open_workstation();
  call(4);
  call(2);
  const std::string text = files.contents(kDocumentFile);
  const std::string tail = "showpage " + trailer("0 ", false);
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(EmptyDocumentTest, PageEndWritesTheNextPageOnlyWhenMarked) {
  open_document();
  EXPECT_EQ(written_by(5, {}, {}, 20), "");
  call(4);
  EXPECT_EQ(written_by(5, {}, {}, 20),
            crlf("%End page\nshowpage svobj restore gr\ngs /svobj save def\n%Begin page\nUserSoP\n"));
  EXPECT_EQ(state.pages_shown, 1);
  EXPECT_EQ(state.page_marked, 0);
}

}  // namespace
}  // namespace psdrv::test
