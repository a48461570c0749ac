// The preview: the documents a run delivered, rendered by Ghostscript into a
// PDF of every page or PNG pictures, with clear messages and statuses when
// there is nothing to show or Ghostscript is missing or fails.
#include "preview.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "options.h"
#include "psdrv_fixture.h"
#include "support/render.h"

namespace psdrv::host {
namespace {

namespace fs = std::filesystem;

TEST(PreviewFile, KindByExtensionAndPageNames) {
  EXPECT_EQ(preview_kind("out.pdf"), PreviewKind::kPdf);
  EXPECT_EQ(preview_kind("dir/OUT.PDF"), PreviewKind::kPdf);
  EXPECT_EQ(preview_kind("page-%d.Png"), PreviewKind::kPng);
  for (const char* refused : {"out.ps", "pdf", ".png", "dir/.pdf", "out.png.txt", ""}) {
    EXPECT_FALSE(preview_kind(refused)) << refused;
  }
  struct Case {
    const char* name;
    int page;
    const char* expected;  // null: no page number pattern
  };
  const Case cases[] = {
      {"page-%d.png", 3, "page-3.png"},   {"page-%03d.png", 7, "page-007.png"},
      {"p%3d.png", 12, "p 12.png"},       {"100%-%d.png", 2, "100%-2.png"},
      {"%d-%d.png", 1, "1-%d.png"},       {"out.png", 1, nullptr},
      {"50%.png", 1, nullptr},            {"%0d.png", 1, nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> name = preview_page_name(c.name, c.page);
    if (c.expected == nullptr) {
      EXPECT_FALSE(name) << c.name;
    } else {
      EXPECT_EQ(name, c.expected) << c.name;
    }
  }
}

class Preview : public PsdrvBinary {
 protected:
  void SetUp() override { PSDRV_SKIP_WITHOUT_GHOSTSCRIPT(); }
};

// Two pages on letter paper; A4 is told by its size.
const std::string kTwoPages = open_file_call("OUT.PS") + kPage + kPage + kClose;
const std::string kA4Page =
    "open_workstation ctl6=1 int=1,1,1,1,1,1,1,1,1,2,0,0x1500,\"A4.PS\",0\n" + kPage + kClose;

TEST_F(Preview, APdfHoldsEveryPageThisRunWrote) {
  write_file(dir_ / "out.pdf", "not a PDF");  // replaced
  std::uintmax_t held = 0;
  for (int run_number = 1; run_number <= 2; ++run_number) {
    // The second run appends to OUT.PS; its preview has its own pages only.
    const RunResult r = run({"--preview", "out.pdf"}, kTwoPages);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, held == 0 ? std::string()
                               : "psdrv: the document is appended to the existing file OUT.PS, "
                                 "behind the " + std::to_string(held) + " bytes it held\n");
    held = fs::file_size(dir_ / "OUT.PS");
    const std::string pdf = read_file(dir_ / "out.pdf");
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    EXPECT_NE(pdf.find("/Count 2"), std::string::npos) << "run " << run_number;
  }
}

TEST_F(Preview, APngShowsTheFirstPageOrEveryPageWithAPattern) {
  const RunResult first = run({"--preview", "out.png"}, kTwoPages);
  ASSERT_EQ(first.status, 0) << first.err;
  const PngSize size = png_size(dir_ / "out.png");
  EXPECT_EQ(size.width, 850u);  // letter at 100 pixels per inch
  EXPECT_EQ(size.height, 1100u);
  EXPECT_NE(first.err.find("psdrv: preview: 'out.png' shows page 1 of 2; a name with %d"),
            std::string::npos)
      << first.err;

  const RunResult every = run({"--preview", "page-%02d.png"}, kTwoPages);
  ASSERT_EQ(every.status, 0) << every.err;
  EXPECT_EQ(every.err.rfind("psdrv: the document is appended to the existing file OUT.PS", 0), 0u)
      << every.err;
  EXPECT_EQ(split_lines(every.err).size(), 1u) << every.err;
  EXPECT_EQ(png_size(dir_ / "page-01.png").width, 850u);
  EXPECT_EQ(png_size(dir_ / "page-02.png").width, 850u);
  EXPECT_FALSE(fs::exists(dir_ / "page-03.png"));
}

// Every document of the run, in the order it was opened, wherever it went:
// a file, or a port whose bytes went to a command.
TEST_F(Preview, EveryDocumentOfTheRunTakesPartInOrder) {
  const RunResult r = run({"--preview", "p-%d.png", "--com", "1=|cat > /dev/null"},
                          kA4Page + open_port_call(1) + kPage + kClose);
  ASSERT_EQ(r.status, 0) << r.err;
  const PngSize a4 = png_size(dir_ / "p-1.png");  // A4 first: 8.27 x 11.69 inches
  EXPECT_NEAR(a4.width, 827, 2);
  EXPECT_NEAR(a4.height, 1169, 2);
  EXPECT_EQ(png_size(dir_ / "p-2.png").width, 850u);
  EXPECT_FALSE(fs::exists(dir_ / "p-3.png"));
}

TEST_F(Preview, NothingToShowIsStatusOne) {
  const RunResult none = run({"--preview", "out.pdf"}, "0\n");
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "psdrv: preview: the run wrote no document to preview\n");
  EXPECT_FALSE(fs::exists(dir_ / "out.pdf"));

  const RunResult blank = run({"--preview", "out.png"}, open_file_call("EMPTY.PS") + kClose);
  EXPECT_EQ(blank.status, 1);
  EXPECT_NE(blank.err.find("show no page; 'out.png' was not made"), std::string::npos) << blank.err;
  EXPECT_FALSE(fs::exists(dir_ / "out.png"));
}

TEST_F(Preview, WithoutGhostscriptNoCallIsMade) {
  RunOptions options;
  options.input = kTwoPages;
  options.environment = {{"PATH", (dir_ / "nowhere").string()}};
  const RunResult r = run({"--preview", "out.pdf"}, options);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--preview needs Ghostscript (the gs command), which is not installed"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "OUT.PS"));
}

// An included file that stops the interpreter: Ghostscript's error is
// shown, and nothing half made is left. Its working directory is removed.
TEST_F(Preview, AnErrorOfGhostscriptIsShownWithStatusOne) {
  write_file(dir_ / "BAD.EPS", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\nnosuchname\n");
  fs::create_directory(dir_ / "tmp");
  RunOptions options;
  options.input = open_file_call("OUT.PS") +
                  "include_postscript_file int=1,0,0,\"BAD.EPS\" pts=300,300,900,900\n" + kPage +
                  kClose;
  options.environment = {{"TMPDIR", (dir_ / "tmp").string()}};
  const RunResult r = run({"--preview", "out.pdf"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("psdrv: preview: Error: /undefined in nosuchname"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("psdrv: preview: Ghostscript exited with status 1; 'out.pdf' was not made"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "out.pdf"));
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
}

// A document's quit ends its own rendering, never the others': each
// document of the run shows the pages it made before it.
TEST_F(Preview, AQuitInOneDocumentLeavesTheOthers) {
  // The operator itself: while an included file runs, the name is a no-op.
  write_file(dir_ / "QUIT.EPS",
             "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\nsystemdict /quit get exec\n");
  const std::string quitting = open_file_call("FIRST.PS") + kPage +
                               "include_postscript_file int=1,0,0,\"QUIT.EPS\" pts=300,300,900,900\n" +
                               kPage + kClose;
  for (const char* preview : {"p-%d.png", "all.pdf"}) {
    SCOPED_TRACE(preview);
    const RunResult r = run({"--preview", preview}, quitting + kA4Page + quitting);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // The first page of the first document, the A4 page, the first page of
  // the third document.
  EXPECT_EQ(png_size(dir_ / "p-1.png").width, 850u);
  EXPECT_NEAR(png_size(dir_ / "p-2.png").width, 827, 2);
  EXPECT_EQ(png_size(dir_ / "p-3.png").width, 850u);
  EXPECT_FALSE(fs::exists(dir_ / "p-4.png"));
  EXPECT_NE(read_file(dir_ / "all.pdf").find("/Count 3"), std::string::npos);
}

// A preview never replaces a file the run wrote: its document, a port's
// file, the interpreter's output. Nothing is replaced, and the run ends with
// status 1.
TEST_F(Preview, APreviewNeverReplacesAFileTheRunWrote) {
  struct Case {
    std::vector<std::string> args;
    std::string script;
    std::string refused;  // the file the run wrote, as the script names it
    bool needs_libgs;
  };
  const Case cases[] = {
      {{"--preview", "OUT.pdf"}, open_file_call("OUT.pdf") + kPage + kClose, "OUT.pdf", false},
      {{"--preview", "sub/../OUT.pdf"}, open_file_call("OUT.pdf") + kPage + kClose, "OUT.pdf",
       false},
      {{"--preview", "p-%d.png"}, open_file_call("p-2.png") + kPage + kPage + kClose, "p-2.png",
       false},
      {{"--preview", "printer.pdf", "--lpt", "1=printer.pdf"}, open_port_call(2) + kPage + kClose,
       "printer.pdf", false},
      {{"--preview", "PSDRV.PDF"},
       "open_workstation ctl6=1 int=1,1,1,1,1,1,1,1,1,1,0,3\n" + kPage + kClose, "PSDRV.PDF", true},
  };
  fs::create_directory(dir_ / "sub");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refused);
    if (c.needs_libgs && !kGhostscriptBuilt) continue;
    write_file(dir_ / "printer.pdf", "");  // the port's device
    const RunResult r = run(c.args, c.script);
    EXPECT_EQ(r.status, 1) << r.err;
    const std::size_t said = r.err.find("' is a file this run wrote; '" + c.args[1] +
                                        "' was not made (choose another name for the preview)");
    ASSERT_NE(said, std::string::npos) << r.err;
    EXPECT_NE(r.err.rfind(c.refused, said), std::string::npos) << r.err;
    const std::string kept = read_file(dir_ / c.refused);
    EXPECT_TRUE(kept.starts_with(c.needs_libgs ? "%PDF-" : "%!PS-Adobe-1.0"))
        << "the run's own file stays as it was";
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename() != ".io" && entry.path().filename() != "sub") {
        fs::remove_all(entry.path());
      }
    }
  }
}

// A document that the preview renders may write and delete files in its
// own temporary directory only: the user's temporary files stay as they
// were, and nothing is left behind.
TEST_F(Preview, ADocumentCannotTouchTheUsersTemporaryFiles) {
  fs::create_directory(dir_ / "tmp");
  write_file(dir_ / "tmp" / "keep", "the user's file");
  const std::string victim = (dir_ / "tmp" / "keep").string();
  write_file(dir_ / "TOUCH.EPS", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n"
                                 "mark { (" + victim + ") deletefile } stopped cleartomark\n"
                                 "mark { (" + victim + ") (w) file closefile } stopped cleartomark\n"
                                 "mark { (" + (dir_ / "tmp" / "made").string() +
                                 ") (w) file closefile } stopped cleartomark\n");
  RunOptions options;
  options.input = open_file_call("OUT.PS") +
                  "include_postscript_file int=1,0,0,\"TOUCH.EPS\" pts=300,300,900,900\n" + kPage +
                  kClose;
  options.environment = {{"TMPDIR", (dir_ / "tmp").string()}};
  const RunResult r = run({"--preview", "out.pdf"}, options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir_ / "tmp" / "keep"), "the user's file");
  EXPECT_EQ(file_names(dir_ / "tmp"), std::vector<std::string>{"keep"});
}

}  // namespace
}  // namespace psdrv::host
