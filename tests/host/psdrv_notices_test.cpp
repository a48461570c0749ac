// What psdrv tells the user on standard error while a run goes on and its
// exit status stays 0: a page drawn on but never marked, which is not
// printed; a document appended to an existing file; a call longer than the
// driver takes; an image or PostScript file that cannot be read. Each
// warning names the script and the line of the call.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "psdrv_fixture.h"

namespace psdrv::host {
namespace {

namespace fs = std::filesystem;

using Notices = PsdrvBinary;

constexpr char kOpen[] = "open_workstation file=OUT.PS\n";
constexpr char kLine[] = "polyline pts=300,300,1275,900,2250,300\n";

// The warning lines of a run, in order.
std::vector<std::string> warnings_of(const RunResult& r) {
  std::vector<std::string> found;
  for (const std::string& line : split_lines(r.err)) {
    // rfind with position 0 matches only at the start of the line. Other notices, such as the one
    // about an appended document or the count of warnings not shown, lack this prefix and are left
    // out, so tests look for those in r.err itself.
    if (line.rfind("psdrv: warning: ", 0) == 0) found.push_back(line);
  }
  return found;
}

// Builds the whole expected line. The script name is fixed as job.calls, so this serves only runs
// that get their script as that file; a script from standard input is named <stdin> instead.
std::string unprinted(int line, const std::string& call) {
  std::string text = "psdrv: warning: job.calls:" + std::to_string(line) + ": " + call +
                     " ends a page that was drawn on but never marked by update_workstation, so "
                     "the page is not printed";
  // The close has no next page on which the drawing could still show, so its warning goes without
  // the part in parentheses.
  if (call != "close_workstation") text += " (what was drawn on it shows on the next page that is)";
  return text;
}

TEST_F(Notices, APageDrawnOnButNeverMarkedIsNotPrintedAndSaysSo) {
  struct Case {
    const char* label;
    std::string script;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"form advance", std::string(kOpen) + kLine + "form_advance\nclose_workstation\n",
       {unprinted(3, "form_advance")}},
      {"the second form advance", std::string(kOpen) + kLine + "5 sub=22\nclose_workstation\n",
       {unprinted(3, "form_advance_22")}},
      {"clear workstation", std::string(kOpen) + kLine + "clear_workstation\nclose_workstation\n",
       {unprinted(3, "clear_workstation")}},
      {"close", std::string(kOpen) + "# a comment\n" + kLine + "close_workstation\n",
       {unprinted(4, "close_workstation")}},
      {"each page end of its own", std::string(kOpen) + kLine + "form_advance\n" + kLine +
           "update_workstation\nform_advance\n" + kLine + "close_workstation\n",
       {unprinted(3, "form_advance"), unprinted(8, "close_workstation")}},
      {"marked", std::string(kOpen) + kLine + "update_workstation\nform_advance\nclose_workstation\n",
       {}},
      {"marked by alpha text", std::string(kOpen) + "alpha_text_output int=\"listing\"\n" +
           "form_advance\nclose_workstation\n",
       {}},
      {"nothing drawn", std::string(kOpen) + "set_line_width pts=5,0\nform_advance\nclose_workstation\n",
       {}},
      {"an empty document", std::string(kOpen) + "close_workstation\n", {}},
      {"no document open", std::string("form_advance\nclear_workstation\nclose_workstation\n"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A document left by the case before would be appended to, so each case starts without one.
    // Removing a file that is not there is no error, which covers the first case and the one that
    // opens nothing.
    fs::remove(dir_ / "OUT.PS");
    write_file(dir_ / "job.calls", c.script);
    const RunResult r = run({"job.calls"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The whole list is compared, in order, so a warning too many fails the case just as a missing
    // one does.
    EXPECT_EQ(warnings_of(r), c.warnings) << r.err;
  }
}

// The warning changes nothing the driver writes.
TEST_F(Notices, TheWarningLeavesTheDocumentAsItWas) {
  const std::string script = std::string(kOpen) + kLine + "form_advance\nclose_workstation\n";
  write_file(dir_ / "job.calls", script);
  const RunResult warned = run({"job.calls"});
  EXPECT_EQ(warnings_of(warned).size(), 1u) << warned.err;
  const std::string document = read_file(dir_ / "OUT.PS");
  // Without this the second run would append to the first document, and the comparison below would
  // see two documents in the file.
  fs::remove(dir_ / "OUT.PS");
  // Standard input has no warnings' name but the same document.
  const RunResult again = run({}, script);
  EXPECT_NE(again.err.find("psdrv: warning: <stdin>:3: form_advance ends a page"), std::string::npos)
      << again.err;
  EXPECT_EQ(read_file(dir_ / "OUT.PS"), document);
  // The form advance came without a mark, so the trailer counts no page although a line was drawn.
  EXPECT_NE(document.find("%%Pages: 0 "), std::string::npos);
}

// A run whose output is switched off prints nothing, and says that already.
TEST_F(Notices, NoPageWarningWhileTheOutputIsOff) {
  write_file(dir_ / "job.calls", "open_workstation file=nodir/OUT.PS\n" + std::string(kLine) +
                                     "close_workstation\n");
  const RunResult r = run({"job.calls"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(warnings_of(r), std::vector<std::string>{}) << r.err;
}

TEST_F(Notices, ADocumentAppendedToAnExistingFileIsSaid) {
  const std::string script = std::string(kOpen) + kPage + kClose;
  const RunResult first = run({}, script);
  EXPECT_EQ(first.status, 0) << first.err;
  // Standard error is compared as a whole here and below, so this also shows that kPage marks its
  // page: an unmarked one would bring a warning.
  EXPECT_EQ(first.err, "");
  const std::string document = read_file(dir_ / "OUT.PS");

  const RunResult second = run({}, script);
  EXPECT_EQ(second.status, 0) << second.err;
  // The number is the size before the second run, not after it. The notice has no warning prefix,
  // so the full text is compared instead of using warnings_of().
  EXPECT_EQ(second.err, "psdrv: the document is appended to the existing file OUT.PS, behind the " +
                            std::to_string(document.size()) + " bytes it held\n");
  // The second run writes a complete document of its own behind the first and leaves the earlier
  // bytes untouched.
  EXPECT_EQ(read_file(dir_ / "OUT.PS"), document + document);

  // An empty file holds nothing to append to; a device is no file.
  write_file(dir_ / "EMPTY.PS", "");
  // The file exists but has 0 bytes, so existence alone does not bring the notice.
  const RunResult empty = run({}, open_file_call("EMPTY.PS") + kPage + kClose);
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_EQ(empty.err, "");
  // The script is run twice over in one go, so the device is opened again after a document has
  // already gone to it.
  const std::string twice = open_file_call("NUL") + kPage + kClose;
  const RunResult device = run({}, twice + twice);
  EXPECT_EQ(device.status, 0) << device.err;
  EXPECT_EQ(device.err, "");
}

TEST_F(Notices, CallsLongerThanTheDriverTakesAreCutAndSaySo) {
  const std::string text_200 = "\"" + std::string(200, 'A') + "\"";
  const std::string text_128 = "\"" + std::string(128, 'A') + "\"";
  // The string starts with one point and the loop adds 2048 more, for i from 1 to 2048, which
  // makes 2049: one above the limit. The next string stops one earlier, at exactly 2048.
  std::string points_2049 = "0,0";
  for (int i = 1; i < 2049; ++i) points_2049 += "," + std::to_string(i) + ",100";
  std::string points_2048 = "0,0";
  for (int i = 1; i < 2048; ++i) points_2048 += "," + std::to_string(i) + ",100";
  const std::string script = std::string(kOpen) +                               // 1
                             "graphic_text int=" + text_200 + " pts=300,300\n" +  // 2
                             "graphic_text int=" + text_128 + " pts=300,400\n" +  // 3
                             "alpha_text_output nint=129\n" +                     // 4
                             "polyline pts=" + points_2049 + "\n" +               // 5
                             "polyline pts=" + points_2048 + "\n" +               // 6
                             "polyline npts=3000 pts=1,1\n" +                     // 7
                             "update_workstation\nclose_workstation\n";
  write_file(dir_ / "job.calls", script);
  const RunResult r = run({"job.calls"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string cut_words = " words, more than the 128 a call carries: the driver takes the "
                                "first 128, and a text is cut there";
  const std::string cut_points = " points, more than the 2048 a call carries: the driver takes the "
                                 "first 2048";
  EXPECT_EQ(warnings_of(r), (std::vector<std::string>{
                                "psdrv: warning: job.calls:2: int= holds 200" + cut_words,
                                "psdrv: warning: job.calls:4: int= holds 129" + cut_words,
                                "psdrv: warning: job.calls:5: pts= holds 2049" + cut_points,
                                "psdrv: warning: job.calls:7: pts= holds 3000" + cut_points,
                            }))
      << r.err;
}

TEST_F(Notices, AfterTenWarningsOfAKindTheRestAreCounted) {
  std::string script = kOpen;
  // Each call asks for 130 words, 2 above the limit of 128, so the loop brings 14 warnings of one
  // kind.
  for (int i = 0; i < 14; ++i) script += "alpha_text_output nint=130\n";
  script += "update_workstation\n" + kClose;
  const RunResult r = run({}, script);
  EXPECT_EQ(r.status, 0) << r.err;
  // Of the 14 warnings 10 are shown, and the remaining 4 appear in the closing count, which
  // warnings_of() does not pick up.
  EXPECT_EQ(warnings_of(r).size(), 10u) << r.err;
  EXPECT_NE(r.err.find("psdrv: 4 more warnings of the same kinds were not shown\n"),
            std::string::npos)
      << r.err;
}

TEST_F(Notices, AnImageOrPostScriptFileThatCannotBeReadDrawsNothingAndSaysSo) {
  fs::create_directory(dir_ / "pictures");
  fs::create_directory(dir_ / "pictures" / "ADIR");
  write_file(dir_ / "pictures" / "THERE.EPS", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n");
  // The expected messages hold the resolved path, so symbolic links on the way to the run's
  // directory must be resolved here too. canonical() fails on a path that does not exist, so the
  // directory has to be created first.
  const std::string picture_dir = fs::canonical(dir_ / "pictures").string();
  const std::string script =
      std::string(kOpen) +                                                                 // 1
      "bit_image int=0,0,0,0,0,\"E:\\\\LOGO.IMG\" pts=300,300,600,600\n" +                // 2
      "include_postscript_file int=1,0,0,\"E:\\\\MISSING.EPS\" pts=300,300,600,600\n" +   // 3
      "include_postscript_file int=1,0,0,\"E:\\\\ADIR\" pts=300,300,600,600\n" +          // 4
      "include_postscript_file int=1,0,0,\"E:\\\\THERE.EPS\" pts=300,300,600,600\n" +     // 5
      "bit_image int=0,0,0,0,0,\"F:\\\\LOGO.IMG\" pts=300,300,600,600\n" +                // 6
      "update_workstation\nclose_workstation\n";
  write_file(dir_ / "job.calls", script);
  const RunResult r = run({"--drive", "E=" + (dir_ / "pictures").string(), "job.calls"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(warnings_of(r),
            (std::vector<std::string>{
                "psdrv: warning: job.calls:2: the image file E:\\LOGO.IMG cannot be read (" +
                    picture_dir + "/LOGO.IMG: No such file or directory), so nothing is drawn",
                "psdrv: warning: job.calls:3: the PostScript file E:\\MISSING.EPS cannot be read (" +
                    picture_dir + "/MISSING.EPS: No such file or directory), so nothing is drawn",
                "psdrv: warning: job.calls:4: the PostScript file E:\\ADIR cannot be read (" +
                    picture_dir + "/ADIR: it is a directory), so nothing is drawn",
                "psdrv: warning: job.calls:6: the image file F:\\LOGO.IMG cannot be read (drive F "
                "is not mapped), so nothing is drawn",
            }))
      << r.err;
}

// A file that can be read but holds no PostScript with a bounding box the
// driver can fit (none at all, not PostScript, a box turned inside out) places
// nothing, which the driver's bytes do not show: psdrv says so. A file that
// is placed, and an include call that asks nothing (int_in[0] not 1), say
// nothing.
TEST_F(Notices, AnIncludedFileThatPlacesNothingSaysSo) {
  // Each file misses in a different way: NOBOX.EPS starts as PostScript but has no box line,
  // TEXT.TXT is not PostScript, and FLAT.EPS has its upper right corner (5, 5) below its lower
  // left (10, 10). GOOD.EPS has a box of 10 by 10 and is the counterexample.
  write_file(dir_ / "NOBOX.EPS", "%!PS-Adobe-3.0\n0 0 moveto\n");
  write_file(dir_ / "TEXT.TXT", "just words\n");
  write_file(dir_ / "FLAT.EPS", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 10 10 5 5\n");
  write_file(dir_ / "GOOD.EPS", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n");
  const std::string script =
      std::string(kOpen) +                                                        // 1
      "include_postscript_file int=1,0,0,\"NOBOX.EPS\" pts=300,300,600,600\n" +   // 2
      "include_postscript_file int=1,0,0,\"TEXT.TXT\" pts=300,300,600,600\n" +    // 3
      "include_postscript_file int=1,0,0,\"FLAT.EPS\" pts=300,300,600,600\n" +    // 4
      "include_postscript_file int=1,0,0,\"GOOD.EPS\" pts=300,300,600,600\n" +    // 5
      "include_postscript_file int=0,0,0,\"NOBOX.EPS\" pts=300,300,600,600\n" +   // 6
      "update_workstation\nclose_workstation\n";
  write_file(dir_ / "job.calls", script);
  const RunResult r = run({"job.calls"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string tail =
      " places nothing: the driver found no PostScript in it with a bounding box (a "
      "%%BoundingBox: line) that it can fit into the rectangle";
  EXPECT_EQ(warnings_of(r),
            (std::vector<std::string>{
                "psdrv: warning: job.calls:2: the PostScript file NOBOX.EPS" + tail,
                "psdrv: warning: job.calls:3: the PostScript file TEXT.TXT" + tail,
                "psdrv: warning: job.calls:4: the PostScript file FLAT.EPS" + tail,
            }))
      << r.err;
}

}  // namespace
}  // namespace psdrv::host
