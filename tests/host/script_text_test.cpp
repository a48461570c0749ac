// Text in a script through psdrv: a script is UTF-8, each character of a
// text call's string prints as its code in code page 437, a character the
// code page lacks stops the script before any call, naming line and
// column, and names of files reach the host as written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "psdrv_fixture.h"

namespace psdrv::host {
namespace {

namespace fs = std::filesystem;

class ScriptText : public PsdrvBinary {
 protected:
  // The document of a script whose one text call is text_call.
  std::string document_of(const std::string& text_call) {
    write_file(dir_ / "t.calls", open_file_call("T.PS") + text_call + "\n" + kPage + kClose);
    const RunResult r = run({"t.calls"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string document = read_file(dir_ / "T.PS");
    fs::remove(dir_ / "T.PS");
    return document;
  }
};

TEST_F(ScriptText, Utf8CharactersPrintAsTheirCodesInCodePage437) {
  const std::string utf8 = document_of("graphic_text pts=300,400 int=\"Ça coûte 5 £; ß µ ± ½ ╔═╗\"");
  const std::string codes = document_of(
      "graphic_text pts=300,400 int=\"\\x80a co\\x96te 5 \\x9c; \\xe1 \\xe6 \\xf1 \\xab \\xc9\\xcd\\xbb\"");
  EXPECT_GT(utf8.size(), 1000u);
  EXPECT_TRUE(utf8 == codes) << "the documents differ";
  // The characters reach the printer as the codes, not as their UTF-8 bytes.
  EXPECT_EQ(utf8.find("\xC3\x87"), std::string::npos);
}

TEST_F(ScriptText, ACharacterTheCodePageLacksStopsTheScriptAtItsLineAndColumn) {
  const struct {
    std::string line;
    std::string message;
  } cases[] = {
      {"graphic_text pts=300,400 int=\"5 €\"",
       "field int=, column 33: U+20AC is not a character of code page 437, the driver's "
       "character set; \\xHH in a string gives any byte"},
      {"graphic_text pts=300,400 int=\"caf\xe9\"",
       "field int=, column 34: the byte \\xe9 is not UTF-8; a script is UTF-8 text, and \\xHH in a "
       "string gives any byte"},
  };
  for (const auto& c : cases) {
    write_file(dir_ / "t.calls", open_file_call("T.PS") + "# text\n" + c.line + "\n" + kPage + kClose);
    const RunResult r = run({"t.calls"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "t.calls:3: " + c.message + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "T.PS")) << "no call was made";
  }
}

// Names are the host's: a file name, and the name of an included file,
// reach it as written.
TEST_F(ScriptText, NamesKeepTheirBytes) {
  write_file(dir_ / "Dessiné.eps",
             "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n0 0 moveto 100 100 lineto stroke\n");
  write_file(dir_ / "t.calls",
             "open_workstation file=Café.PS\n"
             "include_postscript_file int=1,0,0,\"Dessiné.eps\" pts=300,300,900,900\n" + kPage + kClose);
  const RunResult r = run({"t.calls"});
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(fs::exists(dir_ / "Café.PS"));
  EXPECT_NE(read_file(dir_ / "Café.PS").find("100 100 lineto"), std::string::npos)
      << "the drawing was found by its name";
}

// The shipped example writes its code page 437 line as UTF-8: the same
// document as its codes by \xHH.
TEST_F(ScriptText, TheTextExampleWritesWhatItsCodesWrite) {
  const std::string example = read_file(fs::path(PSDRV_SOURCE_DIR) / "examples" / "text.calls");
  const std::string utf8_line = "int=\"Code page 437: Ça coûte 5 £; ß µ ± ½\"";
  const std::size_t at = example.find(utf8_line);
  ASSERT_NE(at, std::string::npos);
  std::string by_codes = example;
  by_codes.replace(at, utf8_line.size(),
                   "int=\"Code page 437: \\x80a co\\x96te 5 \\x9c; \\xe1 \\xe6 \\xf1 \\xab\"");
  write_file(dir_ / "utf8.calls", example);
  write_file(dir_ / "codes.calls", by_codes);
  const RunResult utf8 = run({"utf8.calls"});
  EXPECT_EQ(utf8.status, 0) << utf8.err;
  const std::string utf8_document = read_file(dir_ / "TEXT.PS");
  fs::remove(dir_ / "TEXT.PS");
  const RunResult codes = run({"codes.calls"});
  EXPECT_EQ(codes.status, 0) << codes.err;
  EXPECT_GT(utf8_document.size(), 1000u);
  EXPECT_TRUE(utf8_document == read_file(dir_ / "TEXT.PS")) << "the documents differ";
}

}  // namespace
}  // namespace psdrv::host
