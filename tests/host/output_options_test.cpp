// End-to-end runs of psdrv's --output, --page, --landscape and --copies:
// every document of a run goes to one file or to standard output, whatever
// its open call names, and every open takes the page, orientation and copies
// that the command line gives, as the open's page= field and escapes 27 and
// 28 would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "psdrv_fixture.h"
#include "support/render.h"

namespace psdrv::host {
namespace {

namespace fs = std::filesystem;

class OutputOptions : public PsdrvBinary {
 protected:
  // The document that a script writes to a plain file without the options.
  std::string document_of(const std::string& script) {
    const RunResult r = run({}, script);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string text = read_file(dir_ / "REF.PS");
    fs::remove(dir_ / "REF.PS");
    return text;
  }

  // The reply line of the first open call: its first words are the page frame.
  static std::string open_reply(const RunResult& r) {
    for (const std::string& line : split_lines(r.out)) {
      if (line.starts_with("reply 1 ")) return line.substr(0, line.find(',', line.find(',') + 1));
    }
    return "no open reply in: " + r.out;
  }
};

const std::string kBody = kPage + kClose;

// A file, a serial port, a parallel port, the interpreter and the header's
// port: all of them print into the one output, in order, and nothing is
// written where the calls say.
TEST_F(OutputOptions, EveryDocumentGoesToTheOutputWhateverItsOpenNames) {
  const std::string one = document_of(open_file_call("REF.PS") + kBody);
  const std::vector<std::string> opens = {
      open_file_call("A.PS"), open_port_call(1), open_port_call(2), open_port_call(3),
      "open_workstation\n", "open_workstation page=a4 port=LPT2 line_type=dotted\n"};
  std::string script;
  for (const std::string& open : opens) script += open + kBody;

  write_file(dir_ / "out.ps", "what the file held before\n");
  const RunResult r = run({"--output", "out.ps", "--com", "1=/nowhere/ttyS"}, script);
  EXPECT_EQ(r.status, 2) << "--com names a port, which --output leaves unused";

  const RunResult ran = run({"--output", "out.ps"}, script);
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.err, "");
  const std::string out = read_file(dir_ / "out.ps");
  EXPECT_FALSE(fs::exists(dir_ / "A.PS"));
  EXPECT_FALSE(fs::exists(dir_ / "CON"));
  // The first four open calls differ only in their port: the same document.
  ASSERT_GE(out.size(), 4 * one.size());
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(out.substr(static_cast<std::size_t>(i) * one.size(), one.size()), one)
        << "document " << i + 1;
  }
  std::size_t documents = 0;
  for (std::size_t at = out.find("%!PS-Adobe-1.0"); at != std::string::npos;
       at = out.find("%!PS-Adobe-1.0", at + 1)) {
    ++documents;
  }
  EXPECT_EQ(documents, opens.size());
  EXPECT_EQ(out.find("what the file held before"), std::string::npos) << "replaced, not appended";
}

TEST_F(OutputOptions, StandardOutputCarriesTheDocumentsAlone) {
  const std::string one = document_of(open_file_call("REF.PS") + kBody);
  const RunResult r = run({"--output", "-"}, open_port_call(2) + kBody + open_file_call("B.PS") + kBody);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, one + one);
  EXPECT_FALSE(fs::exists(dir_ / "B.PS"));

  // Replies would be mixed into the documents; they go to a file only.
  const RunResult refused = run({"--output", "-", "--replies"}, open_port_call(2) + kBody);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("--replies"), std::string::npos) << refused.err;
  const RunResult replies = run({"--output", "doc.ps", "--replies"}, open_port_call(2) + kBody);
  EXPECT_EQ(replies.status, 0) << replies.err;
  EXPECT_EQ(read_file(dir_ / "doc.ps"), one);
  EXPECT_NE(replies.out.find("reply 2 "), std::string::npos) << replies.out;
}

// Documents carry the bytes of fonts and included files as they are: they
// are never written to a terminal.
TEST_F(OutputOptions, StandardOutputThatIsATerminalIsRefused) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  RunOptions options;
  options.input = open_port_call(2) + kBody;
  options.stdout_fd = terminal;
  const RunResult r = run({"--output", "-"}, options);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("would write the documents to the terminal"), std::string::npos) << r.err;
  close(terminal);
  close(master);
}

// The output is opened only once the script has been checked: a faulty
// script leaves the file as it was; and it is never one of the driver's files.
TEST_F(OutputOptions, AFaultyScriptOrADriverFileLeavesTheOutputAlone) {
  write_file(dir_ / "out.ps", "kept\n");
  const RunResult faulty = run({"--output", "out.ps"}, open_port_call(2) + "polyline pts=1\n");
  EXPECT_EQ(faulty.status, 2);
  EXPECT_NE(faulty.err.find("<stdin>:2:"), std::string::npos) << faulty.err;
  EXPECT_EQ(read_file(dir_ / "out.ps"), "kept\n");

  const fs::path drv = copy_driver_dir();
  for (const char* name : {"ps1.pre", "PRTRERR.STR"}) {
    const std::string before = read_file(drv / name);
    const RunResult r = run({"--driver-dir", drv.string(), "--output", (drv / name).string()},
                            open_port_call(2) + kBody);
    EXPECT_EQ(r.status, 2) << name;
    EXPECT_NE(r.err.find("is one of the driver's own files"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(drv / name), before) << name;
  }

  const std::vector<std::vector<std::string>> refused = {
      {"--output", dir_.string()}, {"--output", "/nowhere/out.ps"}, {"--output="}};
  for (const auto& args : refused) {
    const RunResult r = run(args, open_port_call(2) + kBody);
    EXPECT_EQ(r.status, 2) << args.back() << ": " << r.err;
  }
}

// --page gives every open the page that page= would give, with or without
// --output, over what the script's open says, and short opens too.
TEST_F(OutputOptions, PageOverridesTheOpenAsPageFieldWould) {
  struct Case {
    const char* page;
    const char* open;
    const char* frame;  // the first two words of the open's reply
  };
  const Case cases[] = {
      {"a4", "open_workstation page=letter file=P.PS\n", "int=2480,3506"},
      {"21", "open_workstation page=legal port=LPT1\n", "int=2480,3506"},
      {"legal", "open_workstation\n", "int=2549,4199"},
      {"850x1100", "open_workstation page=a4 file=P.PS\n", "int=2549,3299"},
      {"1100x850", "open_workstation int=1,2,3\n", "int=3299,2549"},
      {"b5", "open_workstation nint=200 int=1,1,1,3,1,2,1,0,1,1,0,0x1500,\"P.PS\",0\n",
       "int=2078,2951"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " over " + c.open);
    const RunResult r = run({"--replies", "--output", "out.ps", "--page", c.page}, c.open + kBody);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(open_reply(r), std::string("reply 1 result=1 handle=1 ") + c.frame);
  }
  // Without --output the script's own file is written, on the page of --page.
  const RunResult own = run({"--replies", "--page", "a4"}, "open_workstation page=letter file=P.PS\n" + kBody);
  EXPECT_EQ(open_reply(own), "reply 1 result=1 handle=1 int=2480,3506");
  EXPECT_TRUE(fs::exists(dir_ / "P.PS"));
  // The names and forms of page=, and its messages.
  for (const char* bad : {"A4-ish", "a4 x", "60", "0x1100", "#", ""}) {
    const RunResult r = run({"--page", bad}, open_port_call(2) + kBody);
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("--page: "), std::string::npos) << r.err;
  }
  const RunResult spaced = run({"--page", "a4 x"}, "");
  EXPECT_NE(spaced.err.find("unknown page size 'a4 x'; the sizes are the papers letter,"), std::string::npos)
      << spaced.err;
}

// --landscape is escape 27 with 1 right after every open: the same document
// byte for byte, whatever the script's own escape 27 says.
TEST_F(OutputOptions, LandscapeTurnsEveryDocumentAsEscape27Would) {
  const std::string open = open_file_call("REF.PS");
  const std::string turned = document_of(open + "set_orientation int=1\n" + kBody);
  const std::string upright = document_of(open + kBody);
  ASSERT_NE(turned, upright);
  for (const std::string& body : {kBody, "set_orientation int=0\n" + kBody,
                                  "set_orientation\n" + kBody}) {
    SCOPED_TRACE(body);
    const std::string script = open + body + open + body;
    const RunResult r = run({"--landscape", "--replies"}, script);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir_ / "REF.PS"), turned + turned);
    fs::remove(dir_ / "REF.PS");
    // The added escape has no reply line: the replies are the script's.
    std::size_t replies = 0;
    for (const std::string& line : split_lines(r.out)) replies += line.starts_with("reply ");
    EXPECT_EQ(replies, split_lines(script).size());
  }
  const RunResult plain = run({}, open + "set_orientation int=0\n" + kBody);
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(read_file(dir_ / "REF.PS"), upright);
}

// --copies N is escape 28 with N right after every open: the same document
// byte for byte, whatever the script's own escape 28 says, before the
// prolog or after it. The set-up hands the printer N copies, and the
// trailer counts N for every page shown.
TEST_F(OutputOptions, CopiesAreEscape28AfterEveryOpen) {
  const std::string open = open_file_call("REF.PS");
  const std::string two_pages = kPage + kPage + kClose;
  const std::string three = document_of(open + "set_copies int=3\n" + two_pages);
  EXPECT_NE(three.find("\r\n684 864 0 3 /letter YAXINIDOC yaxinit\r\n"), std::string::npos);
  EXPECT_NE(three.find("\r\n%%Trailer\r\n%%Pages: 6 \r\n%%EOF\r\n"), std::string::npos);
  const std::string one = document_of(open + two_pages);
  EXPECT_NE(one.find("\r\n684 864 0 1 /letter YAXINIDOC yaxinit\r\n"), std::string::npos);
  EXPECT_NE(one.find("\r\n%%Pages: 2 \r\n"), std::string::npos);

  for (const std::string& body : {two_pages, "set_copies int=7\n" + two_pages, "set_copies\n" + two_pages,
                                  kPage + "set_copies int=-2\n" + kPage + kClose}) {
    SCOPED_TRACE(body);
    const std::string script = open + body + open + body;
    const RunResult r = run({"--copies", "3", "--replies"}, script);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir_ / "REF.PS"), three + three);
    fs::remove(dir_ / "REF.PS");
    // The added escape has no reply line: the replies are the script's.
    std::size_t replies = 0;
    for (const std::string& line : split_lines(r.out)) replies += line.starts_with("reply ");
    EXPECT_EQ(replies, split_lines(script).size());
  }

  // With --landscape both escapes follow the open, and with --output the
  // document goes there; the most copies the driver's word holds.
  const std::string both = document_of(open + "set_orientation int=1\nset_copies int=32767\n" + kPage + kClose);
  EXPECT_NE(both.find(" 0 32767 /letter YAXINIDOC yaxinit\r\n"), std::string::npos);
  EXPECT_NE(both.find("%%Pages: 32767 \r\n"), std::string::npos);
  const RunResult turned = run({"--landscape", "--copies=32767", "--output", "out.ps"},
                               "open_workstation port=LPT1\n" + kPage + kClose);
  ASSERT_EQ(turned.status, 0) << turned.err;
  EXPECT_EQ(read_file(dir_ / "out.ps"), both);

  for (const char* bad : {"0", "-1", "32768", "2x", "", "many"}) {
    const RunResult r = run({"--copies", bad}, open + two_pages);
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("--copies needs a number from 1 to 32767, not '" + std::string(bad) + "'"),
              std::string::npos)
        << r.err;
  }
  EXPECT_FALSE(fs::exists(dir_ / "REF.PS"));
}

// What Ghostscript prints of them: each page as often as --copies says, in
// a row.
TEST_F(OutputOptions, CopiesPrintEachPageThatOftenInARow) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  const std::string second_page = "polyline pts=300,1500,2250,1500\nupdate_workstation\nform_advance\n";
  const RunResult r = run({"--output", "out.ps", "--copies", "3"},
                          "open_workstation file=OTHER.PS\n" + kPage + second_page + kClose);
  ASSERT_EQ(r.status, 0) << r.err;
  const test::RenderResult pages = test::render_postscript_file((dir_ / "out.ps").string());
  ASSERT_TRUE(pages.ok) << pages.log;
  ASSERT_EQ(pages.pages.size(), 6u);
  for (std::size_t i = 0; i < pages.pages.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    const bool first = i < 3;
    EXPECT_EQ(test::ink_at(pages.pages[i], 1275, 900), first);
    EXPECT_EQ(test::ink_at(pages.pages[i], 1275, 1500), !first);
  }
}

// What Ghostscript prints: an A4 page turned, with the drawing on it.
TEST_F(OutputOptions, PageAndLandscapePrintAsTheyWouldFromTheScript) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  const RunResult r = run({"--output", "out.ps", "--page", "a4", "--landscape"},
                          "open_workstation page=letter file=OTHER.PS\n" + kBody);
  ASSERT_EQ(r.status, 0) << r.err;
  const test::RenderResult page = test::render_postscript_file((dir_ / "out.ps").string());
  ASSERT_TRUE(page.ok) << page.log;
  ASSERT_EQ(page.pages.size(), 1u);
  // A4 at 30 pixels per inch: 8.27 x 11.69 inches.
  EXPECT_EQ(page.pages[0].width(), 248);
  EXPECT_EQ(page.pages[0].height(), 351);
  EXPECT_TRUE(test::ink_at(page.pages[0], 1275, 900, test::PageTurn::kLandscape, 2));
  EXPECT_FALSE(test::ink_at(page.pages[0], 1275, 900, test::PageTurn::kPortrait, 1));
}

}  // namespace
}  // namespace psdrv::host
