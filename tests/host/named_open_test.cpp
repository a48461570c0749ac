// The named fields of the open call through psdrv: an open call by name
// writes the document and the replies of the same call by its words, the
// words that no field gives are the driver's defaults, the examples that
// open by name write what their open by words wrote, and a faulty field
// is reported with the script's name, the line and the field.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "papers.h"
#include "psdrv_fixture.h"

namespace psdrv::host {
namespace {

namespace fs = std::filesystem;

struct ScriptRun {
  std::string replies;
  std::string document;
};

class NamedOpen : public PsdrvBinary {
 protected:
  // Runs the script and takes its document away, so that the next run
  // writes it afresh.
  ScriptRun run_script(const std::string& script, const std::string& document) {
    write_file(dir_ / "run.calls", script);
    const RunResult r = run({"--replies", "--alert-answer", "1", "run.calls"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ScriptRun made{r.out, read_file(dir_ / document)};
    fs::remove(dir_ / document);
    return made;
  }

  void expect_same_run(const std::string& named, const std::string& by_words,
                       const std::string& document) {
    const ScriptRun a = run_script(named, document);
    const ScriptRun b = run_script(by_words, document);
    EXPECT_GT(a.document.size(), 1000u);
    EXPECT_EQ(a.replies, b.replies);
    EXPECT_TRUE(a.document == b.document) << "the documents differ";
  }
};

// Calls whose output depends on every attribute default of the open call
// that the driver uses: a fill in the interior, the marker, the face, the
// line type (set again: written only when it differs), and a hatch of the
// fill style, which colour index 0 would leave out.
const std::string kAttributeBody =
    "fill_area pts=100,100,400,100,250,400\n"
    "polymarker pts=600,600,700,700\n"
    "graphic_text pts=300,900 int=\"Defaults\"\n"
    "set_line_type int=1\n"
    "polyline pts=100,1200,2000,1300\n"
    "set_fill_interior_style int=3\n"
    "fill_area pts=100,1500,400,1500,250,1800\n"
    "update_workstation\n"
    "close_workstation\n";

TEST_F(NamedOpen, WordsThatNoFieldGivesAreTheDriversDefaults) {
  // Words out of their ranges, which the driver replaces by its defaults.
  expect_same_run("open_workstation file=D.PS\n" + kAttributeBody,
                  "open_workstation int=1,99,1,99,1,99,1,99,99,99,0,0x0000,\"D.PS\",0\n" + kAttributeBody,
                  "D.PS");
}

TEST_F(NamedOpen, AnOpenByNameWritesWhatItsWordsWrite) {
  expect_same_run(
      "open_workstation page=a4 file=N.PS line_type=dash_dot marker_type=diamond face=times "
      "fill_interior=pattern fill_style=3 fill_colour=2\n" + kAttributeBody,
      "open_workstation int=1,4,1,6,1,14,1,2,3,2,0,0x1500,\"N.PS\",0\n" + kAttributeBody, "N.PS");
  // A custom page: words [101] and [102] behind the name, its 0 word and
  // the 0 words up to them.
  std::string custom = "open_workstation int=1,1,1,3,1,2,1,0,1,1,0,0xFF00,\"C P.PS\",0";
  for (int word = 19; word <= 100; ++word) custom += ",0";
  expect_same_run("open_workstation page=850x1400 file=\"C P.PS\"\n" + kAttributeBody,
                  custom + ",850,1400\n" + kAttributeBody, "C P.PS");
}

// A paper's name in any case writes the document of its index or of its
// custom size, and --help lists every paper with its size.
TEST_F(NamedOpen, PapersByNameInAnyCaseWriteWhatTheirSizesWrite) {
  const struct {
    const char* named;
    const char* same;
  } cases[] = {
      {"page=A4", "page=21"},
      {"page=Legal", "page=31"},
      {"page=a3", "page=1169x1654"},
      {"page=EXECUTIVE", "page=725x1050"},
      {"page=ledger", "page=1700x1100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    expect_same_run(std::string("open_workstation file=P.PS ") + c.named + "\n" + kAttributeBody,
                    std::string("open_workstation file=P.PS ") + c.same + "\n" + kAttributeBody, "P.PS");
  }
  const RunResult help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const script::Paper& paper : script::papers()) {
    EXPECT_NE(help.out.find("  " + std::string(paper.name) + " "), std::string::npos) << paper.name;
    EXPECT_NE(help.out.find(std::string(paper.size)), std::string::npos) << paper.size;
  }
}

// The examples that open by name, with the open call they had by words:
// their documents and replies stay byte for byte what they were.
TEST_F(NamedOpen, TheExamplesThatOpenByNameWriteWhatTheirWordsWrote) {
  const struct {
    const char* script;
    const char* named;     // the example's open call
    const char* by_words;  // the same call by its words
    const char* document;
  } examples[] = {
      {"shapes.calls",
       "open_workstation page=letter file=SHAPES.PS face=courier fill_interior=solid "
       "fill_colour=2",
       "open_workstation int=1,1,1,3,1,1,1,1,1,2,0,0x0000,\"SHAPES.PS\",0", "SHAPES.PS"},
      {"report.calls",
       "open_workstation page=letter file=REPORT.PS marker_type=dot fill_interior=solid",
       "open_workstation int=1,1,1,1,1,2,1,1,1,1,0,0x0000,\"REPORT.PS\",0", "REPORT.PS"},
  };
  for (const auto& example : examples) {
    SCOPED_TRACE(example.script);
    const std::string script = read_file(fs::path(PSDRV_SOURCE_DIR) / "examples" / example.script);
    const std::size_t open = script.find(std::string("\n") + example.named + "\n");
    ASSERT_NE(open, std::string::npos) << "the example opens with: " << example.named;
    std::string by_words = script;
    by_words.replace(open + 1, std::string(example.named).size(), example.by_words);
    expect_same_run(script, by_words, example.document);
  }
}

TEST_F(NamedOpen, AFaultyFieldIsReportedWithTheScriptLineAndField) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"polyline pts=1,2,3,4,5,6,7,8,9,10,11,70000",
       "field pts=, item 12 (p5.y): 70000 is out of range (-32768 to 65535)"},
      {"open_workstation page=A44 file=X.PS",
       "field page=: unknown page size 'A44'; did you mean a4? The sizes are the papers letter, "
       "legal, tabloid, ledger, executive, folio, half_letter, statement, a3, a4, a5, a6, b4, b5, "
       "env10, envdl, envc5 or envmonarch (in any case), an index 0 to 59, or WIDTHxHEIGHT in "
       "hundredths of an inch"},
  };
  for (const auto& c : cases) {
    write_file(dir_ / "bad.calls", "# a comment\nopen_workstation file=OK.PS\n" + std::string(c.line) + "\n");
    const RunResult r = run({"bad.calls"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "bad.calls:3: " + std::string(c.message) + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "OK.PS")) << "no call was made";
  }
}

}  // namespace
}  // namespace psdrv::host
