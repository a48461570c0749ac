// End-to-end runs of the psdrv program: scripts in, reply lines, messages and
// exit statuses out.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "call_script.h"
#include "options.h"
#include "document/document_text.h"
#include "psdrv_fixture.h"
#include "support/render.h"

namespace psdrv::host {
namespace {

namespace fs = std::filesystem;

TEST_F(PsdrvBinary, UnknownAndNoOpOpcodesReplyWithZeroCounts) {
  const RunResult r = run({"--replies"},
                          "0\n-1\n40\n99\n140\n10\n26\n100\n135\n"
                          "escape sub=19\n5 sub=33\n11 sub=14\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "reply 0 result=0 handle=0 int= pts=\n"
            "reply -1 result=0 handle=0 int= pts=\n"
            "reply 40 result=0 handle=0 int= pts=\n"
            "reply 99 result=0 handle=0 int= pts=\n"
            "reply 140 result=0 handle=0 int= pts=\n"
            "reply 10 result=0 handle=0 int= pts=\n"
            "reply 26 result=0 handle=0 int= pts=\n"
            "reply 100 result=0 handle=0 int= pts=\n"
            "reply 135 result=0 handle=0 int= pts=\n"
            "reply 5 result=0 handle=0 int= pts=\n"
            "reply 5 result=0 handle=0 int= pts=\n"
            "reply 11 result=0 handle=0 int= pts=\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(PsdrvBinary, WithoutRepliesNothingIsPrinted) {
  const RunResult r = run({}, "0\n40\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST_F(PsdrvBinary, MisspeltCallOnLineTwoMakesNoCallAtAll) {
  // The first line would open a document in OBS.PS; the script must be
  // refused before it is made.
  const std::string script =
      "open_workstation int=1,1,1,1,1,1,1,1,1,2,0,0x0000,\"OBS.PS\",0\n"
      "polylin pts=1,2,3,4\n";
  write_file(dir_ / "bad.calls", script);
  const RunResult r = run({"--replies", "bad.calls"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "bad.calls:2: unknown call 'polylin'; did you mean polyline?\n");
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(fs::exists(dir_ / "OBS.PS"));

  const RunResult from_stdin = run({"--replies", "-"}, script);
  EXPECT_EQ(from_stdin.status, 2);
  EXPECT_EQ(from_stdin.err, "<stdin>:2: unknown call 'polylin'; did you mean polyline?\n");
  EXPECT_EQ(from_stdin.out, "");
  EXPECT_FALSE(fs::exists(dir_ / "OBS.PS"));
}

TEST_F(PsdrvBinary, CountsBeyondTheDriverCapsRun) {
  const RunResult r = run({"--replies"},
                          "polyline npts=4096\n"
                          "escape sub=32 nint=200\n"
                          "graphic_text nint=200 int=\"x\" npts=1\n"
                          "polyline npts=65535 nint=65535\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = split_lines(r.out);
  ASSERT_EQ(lines.size(), 4u) << r.out;
  EXPECT_EQ(lines[0].rfind("reply 6 ", 0), 0u);
  EXPECT_EQ(lines[1].rfind("reply 5 ", 0), 0u);
  EXPECT_EQ(lines[2].rfind("reply 8 ", 0), 0u);
  EXPECT_EQ(lines[3].rfind("reply 6 ", 0), 0u);
}

TEST_F(PsdrvBinary, HandleWordIsOneForAnOpenTheLastOpensOrCtl6) {
  // Before any open the host passes 0; ctl6= sets the word for one call only.
  const RunResult before = run({"--replies"}, "0 ctl6=7\n0\n");
  EXPECT_EQ(before.status, 0) << before.err;
  EXPECT_EQ(before.out,
            "reply 0 result=0 handle=7 int= pts=\n"
            "reply 0 result=0 handle=0 int= pts=\n");

  // An open without ctl6= passes the host's handle 1, which a good open
  // leaves in control[6]; every other call passes what the last open
  // returned.
  const RunResult after =
      run({"--replies", "--alert-answer", "1"},
          "open_workstation ctl6=5 file=H.PS\n0\n"
          "open_workstation file=H.PS\n0 ctl6=3\n0\n"
          "close_workstation\n");
  EXPECT_EQ(after.status, 0) << after.err;
  const std::vector<std::string> lines = split_lines(after.out);
  ASSERT_EQ(lines.size(), 6u) << after.out;
  const char* handles[] = {"handle=5", "handle=5", "handle=1", "handle=3", "handle=1"};
  for (std::size_t i = 0; i < 5; ++i) {
    const std::vector<std::string> words = split_words(lines[i]);
    ASSERT_GE(words.size(), 4u) << lines[i];
    EXPECT_EQ(words[3], handles[i]) << lines[i];
  }
}

// The opcodes of both handler tables that have a role of their own.
const std::set<int> kOpcodesWithRoles = {1,   2,   3,   4,   5,   6,   7,   8,   9,   11,  12,
                                         13,  14,  15,  16,  17,  18,  19,  20,  21,  22,  23,
                                         24,  25,  32,  39,  102, 104, 106, 107, 108, 112, 113,
                                         114, 119, 129, 133, 134, 136, 137, 138, 139};
const std::set<int> kEscapes = {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 18500, 18501};
const std::set<int> kPrimitives = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

struct Listed {
  std::string name;
  int opcode = 0;
  int sub = -1;  // -1: none
};

// The entries of --list-calls; the heading ('#') and the fields of each
// entry (indented) are not entries.
std::vector<Listed> parse_list(const std::string& text) {
  std::vector<Listed> listed;
  for (const std::string& line : split_lines(text)) {
    if (line.empty() || line[0] == '#' || line[0] == ' ') continue;
    const std::vector<std::string> words = split_words(line);
    EXPECT_GE(words.size(), 3u) << line;
    if (words.size() < 3) continue;
    Listed entry;
    entry.name = words[0];
    entry.opcode = std::stoi(words[1]);
    if (words[2].find_first_not_of("0123456789") == std::string::npos) {
      entry.sub = std::stoi(words[2]);
      EXPECT_GE(words.size(), 4u) << line << ": no role";
    }
    listed.push_back(entry);
  }
  return listed;
}

TEST_F(PsdrvBinary, ListCallsNamesEveryOpcodeEscapeAndPrimitive) {
  const RunResult r = run({"--list-calls"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<Listed> listed = parse_list(r.out);

  std::set<std::string> names;
  std::set<int> opcodes;
  std::set<int> escapes;
  std::set<int> primitives;
  for (const Listed& entry : listed) {
    EXPECT_TRUE(names.insert(entry.name).second) << "twice: " << entry.name;
    EXPECT_EQ(entry.name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"),
              std::string::npos)
        << entry.name;
    if (entry.sub < 0) {
      EXPECT_TRUE(opcodes.insert(entry.opcode).second) << "opcode twice: " << entry.opcode;
    } else if (entry.opcode == 5) {
      EXPECT_TRUE(escapes.insert(entry.sub).second) << "escape twice: " << entry.sub;
    } else {
      EXPECT_EQ(entry.opcode, 11) << entry.name;
      EXPECT_TRUE(primitives.insert(entry.sub).second) << "primitive twice: " << entry.sub;
    }
  }
  EXPECT_EQ(opcodes, kOpcodesWithRoles);
  EXPECT_EQ(escapes, kEscapes);
  EXPECT_EQ(primitives, kPrimitives);
  EXPECT_TRUE(names.count("open_workstation") && names.count("polyline") &&
              names.count("form_advance") && names.count("define_font") && names.count("bar"));
}

// Below each entry its fields: what sub=, int= and pts= carry, or that it
// has none; no line is wider than a terminal.
TEST_F(PsdrvBinary, ListCallsShowsTheFieldsOfEveryCall) {
  const RunResult r = run({"--list-calls"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::string> fields;  // name -> its field lines
  std::string current;
  for (const std::string& line : split_lines(r.out)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] != ' ') {
      current = split_words(line)[0];
      fields[current];
      continue;
    }
    EXPECT_LE(line.size(), 79u) << line;
    ASSERT_FALSE(current.empty()) << line;
    fields[current] += line + "\n";
  }
  for (const auto& [name, text] : fields) {
    EXPECT_FALSE(text.empty()) << name << " shows no fields";
    if (text.find("no fields") != std::string::npos) {
      EXPECT_EQ(text.find('='), std::string::npos) << name << ": " << text;
    }
  }
  const struct {
    const char* name;
    const char* field;
    const char* says;
  } expected[] = {
      {"open_workstation", "int=", "output file name"},
      {"open_workstation", "page=", "a4"},
      {"open_workstation", "port=", "LPT1"},
      {"open_workstation", "fill_interior=", "[7] hollow"},
      {"polyline", "pts=", "points of the line"},
      {"graphic_text", "int=", "the text"},
      {"graphic_text", "pts=", "reference point"},
      {"escape", "sub=", "escape number"},
      {"generalized_drawing_primitive", "sub=", "primitive number"},
      {"bit_image", "int=", "image file"},
      {"circle", "pts=", "radius"},
      {"alpha_text_output", "int=", "line feed"},
      {"close_workstation", "", "no fields"},
      {"form_advance", "", "no fields"},
  };
  for (const auto& e : expected) {
    const std::string& text = fields[e.name];
    const std::size_t label = text.find(e.field);
    ASSERT_NE(label, std::string::npos) << e.name << ": " << text;
    EXPECT_NE(text.find(e.says, label), std::string::npos) << e.name << ": " << text;
  }
}

TEST_F(PsdrvBinary, EveryListedNameMakesTheListedCall) {
  const RunResult list = run({"--list-calls"});
  ASSERT_EQ(list.status, 0);
  const std::vector<Listed> listed = parse_list(list.out);
  std::string script;
  for (const Listed& entry : listed) script += entry.name + "\n";

  // The run may switch the output off (an open without a file name), but
  // every call is still made.
  const RunResult r = run({"--replies", "--port-index", "6", "--alert-answer", "1"}, script);
  ASSERT_LE(r.status, 1) << r.err;
  const std::vector<std::string> lines = split_lines(r.out);
  ASSERT_EQ(lines.size(), listed.size()) << r.out << r.err;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(lines[i].rfind("reply " + std::to_string(listed[i].opcode) + " ", 0), 0u)
        << listed[i].name << ": " << lines[i];
  }
}

TEST_F(PsdrvBinary, TheExampleScriptsRunAndWriteTheirDocuments) {
  const struct {
    const char* script;
    const char* document;
  } examples[] = {{"typical_road.calls", "OUT.PS"}, {"shapes.calls", "SHAPES.PS"}, {"text.calls", "TEXT.PS"}};
  for (const auto& example : examples) {
    const fs::path path = fs::path(PSDRV_SOURCE_DIR) / "examples" / example.script;
    const script::ParsedScript parsed = script::parse_script(read_file(path));
    ASSERT_FALSE(parsed.error) << example.script << ": " << parsed.error->message;
    ASSERT_GE(parsed.calls.size(), 7u);
    EXPECT_EQ(parsed.calls.front().opcode, 1);
    EXPECT_EQ(parsed.calls.back().opcode, 2);

    const RunResult r = run({"--replies", path.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = split_lines(r.out);
    ASSERT_EQ(lines.size(), parsed.calls.size()) << r.out;
    EXPECT_EQ(lines[0].rfind("reply 1 result=1 ", 0), 0u) << lines[0];
    const std::string document = read_file(dir_ / example.document);
    EXPECT_EQ(document.rfind("%!PS-Adobe-1.0", 0), 0u) << example.document;
    EXPECT_NE(document.find("%%Pages: "), std::string::npos) << "closed: " << example.document;
    if (psdrv::test::ghostscript_available()) {
      // Printed with the shipped preamble: no error and no operand left over.
      const psdrv::test::RenderResult printed =
          psdrv::test::render_postscript_file((dir_ / example.document).string());
      EXPECT_TRUE(printed.ok) << example.document << "\n" << printed.log;
      EXPECT_FALSE(printed.pages.empty()) << example.document;
    }
  }
}

TEST_F(PsdrvBinary, HelpExitsZero) {
  const RunResult r = run({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Usage: psdrv"), std::string::npos);
  EXPECT_NE(r.out.find("--list-calls"), std::string::npos);
  EXPECT_NE(r.out.find("Examples:\n  psdrv --replies shapes.calls\n"), std::string::npos);
  EXPECT_NE(r.out.find("--lpt 1='|lp -d office' job.calls"), std::string::npos);
  EXPECT_EQ(r.err, "");
}

TEST_F(PsdrvBinary, VersionExitsZeroBeforeAnyCall) {
  const RunResult r = run({"--version", "missing.calls"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string("psdrv ") + kPsdrvVersion + "\n");
  EXPECT_EQ(r.err, "");
}

struct UsageCase {
  std::vector<std::string> args;
  const char* message;
};

TEST_F(PsdrvBinary, UsageErrorsExitTwoBeforeAnyCall) {
  const UsageCase cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--replies", "missing.calls"}, "missing.calls"},
      {{"--replies", "--driver-dir", "/nonexistent/psdrv"}, "/nonexistent/psdrv"},
      {{"--replies", "--drive", "C=/tmp"}, "drive C"},
      {{"--replies", "--drive", "D=/nonexistent/psdrv"}, "/nonexistent/psdrv"},
      {{"--replies", "--port-index", "9"}, "--port-index"},
      {{"--replies", "a.calls", "b.calls"}, "only one script"},
  };
  for (const UsageCase& c : cases) {
    const RunResult r = run(c.args, "0\n");
    EXPECT_EQ(r.status, 2) << c.args[0];
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "") << c.args[0];
  }
}

}  // namespace
}  // namespace psdrv::host

namespace psdrv::host {
namespace {

TEST_F(PsdrvBinary, OpenAndCloseWriteTheEmptyDocumentWithThePreamble) {
  const RunResult r = run({"--driver-dir", PSDRV_SOURCE_DIR "/driver", "-"},
                          "open_workstation int=0,0,0,0,0,0,0,0,0,0,0,0x0000,\"EMPTY.PS\",0\n"
                          "close_workstation\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string preamble = read_file(fs::path(PSDRV_SOURCE_DIR) / "driver" / "ps1.pre") +
                               read_file(fs::path(PSDRV_SOURCE_DIR) / "driver" / "ps2.pre");
  using psdrv::test::kBuiltinFontArray;
  using psdrv::test::kFirstPage;
  using psdrv::test::kGuardText;
  using psdrv::test::kHeaderLines;
  const std::string expected =
      with_crlf(kHeaderLines + "%%BoundingBox: 0 0 611 791 \n%%EndComments\n") + preamble +
      with_crlf("gsave\n" + kGuardText + "684 864 0 1 /letter YAXINIDOC yaxinit\n" +
                "1 2549 2550 3300 false YAXMATINI\n" + kBuiltinFontArray + kFirstPage +
                "svobj restore gr end grestore\n%%Trailer\n%%Pages: 0 \n%%EOF\n") +
      "\x04";
  EXPECT_EQ(read_file(dir_ / "EMPTY.PS"), expected);
}

TEST_F(PsdrvBinary, OutputThatCannotBeWrittenExitsOne) {
  fs::create_directory(dir_ / "BLOCKED");
  const RunResult r = run({"--replies", "-"},
                          "open_workstation int=0,0,0,0,0,0,0,0,0,0,0,0x0000,\"BLOCKED\",0\n"
                          "close_workstation\n");
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(r.out.rfind("reply 1 result=0 handle=0 ", 0), 0U) << r.out;
}

}  // namespace
}  // namespace psdrv::host
