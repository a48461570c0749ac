// End-to-end runs of psdrv against inputs that must not fool it: a driver
// directory without its preamble, driver files that are devices, links that
// lead out of a drive, scripts and alert texts full of control bytes,
// configurations with margins too large and fonts whose names are no
// PostScript names, a font directory of thousands of files. Every run has a
// time bound.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "psdrv_fixture.h"
#include "support/render.h"

namespace psdrv::host {
namespace {

namespace fs = std::filesystem;

// Whether every byte of a message is printable ASCII or a line end.
bool only_printable(const std::string& text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\n' && (byte < 0x20 || byte >= 0x7F)) return false;
  }
  return true;
}

using InputFaults = PsdrvBinary;

TEST_F(InputFaults, ADriverDirectoryWithoutItsPreambleIsAUsageError) {
  fs::create_directory(dir_ / "EMPTY");
  const RunResult empty = run({"--driver-dir", "EMPTY"}, open_file_call("OUT.PS") + kClose);
  EXPECT_EQ(empty.status, 2) << empty.err;
  EXPECT_NE(empty.err.find("PS1.PRE"), std::string::npos) << empty.err;
  EXPECT_FALSE(fs::exists(dir_ / "OUT.PS")) << "no call was made";

  // Present but unreadable is no better.
  const fs::path drv = copy_driver_dir();
  fs::remove(drv / "ps2.pre");
  fs::create_directory(drv / "ps2.pre");
  const RunResult unreadable = run({"--driver-dir", drv.string()}, open_file_call("OUT.PS") + kClose);
  EXPECT_EQ(unreadable.status, 2) << unreadable.err;
  EXPECT_NE(unreadable.err.find("PS2.PRE"), std::string::npos) << unreadable.err;
}

TEST_F(InputFaults, DriverFilesThatAreDevicesWithoutEndAreNotRead) {
  const fs::path drv = copy_driver_dir();
  for (const char* name : {"POSTSCPT.CNF", "PRTRERR.STR"}) {
    fs::remove(drv / name);
    fs::create_symlink("/dev/zero", drv / name);
  }
  fs::create_directory(dir_ / "ADIR");
  RunOptions options;
  // A good document, then an output that fails and raises an alert.
  options.input = open_file_call("OUT.PS") + kPage + kClose + open_file_call("ADIR");
  options.time_bound = 20;
  const RunResult r = run({"--driver-dir", drv.string()}, options);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Unable to process the error string file"), std::string::npos) << r.err;
  EXPECT_NE(read_file(dir_ / "OUT.PS").find("%%EOF"), std::string::npos);
}

TEST_F(InputFaults, ALinkInsideADriveCannotLeadOutOfIt) {
  fs::create_directories(dir_ / "drive" / "sub");
  fs::create_directories(dir_ / "outside" / "deep");
  fs::create_directory_symlink(dir_ / "outside" / "deep", dir_ / "drive" / "Out");
  fs::create_directory_symlink(dir_ / "drive" / "sub", dir_ / "drive" / "In");
  const std::vector<std::string> drive = {"--drive", "D=" + (dir_ / "drive").string()};

  // Out leads out of the drive: the name is not found, so the output
  // cannot be created, there or anywhere.
  for (const char* name : {"D:\\OUT\\..\\ESCAPE.PS", "D:\\OUT\\ESCAPE.PS"}) {
    SCOPED_TRACE(name);
    const RunResult r = run(drive, open_file_call(name) + kClose);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("The output file cannot be opened"), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(dir_ / "outside" / "ESCAPE.PS"));
  EXPECT_FALSE(fs::exists(dir_ / "outside" / "deep" / "ESCAPE.PS"));

  // A link that stays inside is followed, and ".." is taken after it.
  const RunResult inside = run(drive, open_file_call("D:\\IN\\..\\INSIDE.PS") + kClose);
  EXPECT_EQ(inside.status, 0) << inside.err;
  EXPECT_TRUE(fs::exists(dir_ / "drive" / "INSIDE.PS"));
}

TEST_F(InputFaults, MessagesShowControlBytesEscaped) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    std::string script;
    const char* shown;  // what the message must show instead
  };
  const Case cases[] = {
      {"call", {}, "open_workstation\x1b]2;X\x07\n", "open_workstation\\x1b]2;X\\x07"},
      {"junk", {}, "\xd5M@W\x9b\n", "\\xd5M@W\\x9b"},
      {"field", {}, "polyline pts=1,\x1b[2J\n", "\\x1b[2J"},
      {"option", {"--frob\x1b[31m"}, "", "--frob\\x1b[31m"},
      {"script name", {"no\x1b" "such.calls"}, "", "no\\x1bsuch.calls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const RunResult r = run(c.args, c.script);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(only_printable(r.err)) << r.err;
    EXPECT_NE(r.err.find(c.shown), std::string::npos) << r.err;
  }
}

TEST_F(InputFaults, AlertTextsShowControlBytesEscaped) {
  const fs::path drv = copy_driver_dir();
  // Entry 8, the output that cannot be opened, with a CSI (9Bh) and an ESC.
  std::string strings = "~1~1~1~3~4~5~6~7~1[3][Cannot open\x9b" "2J|\x1b]0;owned\x07][ OK ]~9~10~";
  write_file(drv / "PRTRERR.STR", strings);
  fs::create_directory(dir_ / "ADIR");
  const RunResult r = run({"--driver-dir", drv.string()}, open_file_call("ADIR") + kClose);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(only_printable(r.err)) << r.err;
  EXPECT_NE(r.err.find("Cannot open\\x9b2J"), std::string::npos) << r.err;
}

// The open replies the page frame less the margins in its first two words.
std::vector<std::string> open_reply_page(const RunResult& r) {
  const std::vector<std::string> lines = split_lines(r.out);
  if (lines.empty()) return {};
  const std::vector<std::string> words = split_words(lines[0]);
  if (words.size() < 5 || words[4].rfind("int=", 0) != 0) return {};
  const std::string list = words[4].substr(4);
  std::vector<std::string> values;
  std::size_t start = 0;
  for (int i = 0; i < 2; ++i) {
    const std::size_t comma = list.find(',', start);
    values.push_back(list.substr(start, comma - start));
    start = comma + 1;
  }
  return values;
}

TEST_F(InputFaults, MarginsThatWrapOrLeaveNoPageAreABadLine) {
  struct Case {
    const char* margins;
    const char* width;
    const char* height;
  };
  const Case cases[] = {
      {"margins(700 0 0 0)", "2549", "3299"},      // would wrap: dropped
      {"margins(612 0 0 0)", "2549", "3299"},      // leaves no page: dropped
      {"margins(0 0 0 800)", "2549", "3299"},
      {"margins(-8000 0 0 0)", "2549", "3299"},    // a page beyond 16 bits: dropped
      {"margins(300 0 0 0)", "1299", "3299"},      // large, and still a page
      {"margins(36 36 36 36)", "2249", "2999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.margins);
    const fs::path drv = copy_driver_dir();
    write_file(drv / "POSTSCPT.CNF", std::string(c.margins) + "\n");
    const RunResult r = run({"--replies", "--driver-dir", drv.string()},
                            open_file_call("OUT.PS") + kClose);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(open_reply_page(r), (std::vector<std::string>{c.width, c.height})) << r.out;
    fs::remove_all(drv);
  }
}

TEST_F(InputFaults, FontsWhoseNamesAreNoPostScriptNamesAreNotDefined) {
  const fs::path drv = copy_driver_dir();
  fs::create_directory(drv / "PSFONTS");
  write_file(drv / "POSTSCPT.CNF", "font(Helvetica Narrow,30,,,)\nfont(Good-Name,31,,,)\npfi(1)\n");
  write_file(drv / "PSFONTS" / "WIDE.PFI", "name(Times Bold Wide) face(32)");
  write_file(drv / "PSFONTS" / "BRACE.PFI", "name(Times{Bold}) face(33)");
  const RunResult r = run({"--driver-dir", drv.string()}, open_file_call("OUT.PS") + kPage + kClose);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string document = read_file(dir_ / "OUT.PS");
  EXPECT_EQ(document.find("Narrow"), std::string::npos);
  EXPECT_EQ(document.find("Times Bold"), std::string::npos);
  EXPECT_EQ(document.find("Times{"), std::string::npos);
  EXPECT_NE(document.find("/GGood-Name addfont"), std::string::npos);
  if (psdrv::test::ghostscript_available()) {
    const psdrv::test::RenderResult printed =
        psdrv::test::render_postscript_file((dir_ / "OUT.PS").string());
    EXPECT_TRUE(printed.ok) << printed.log;
  }
}

// Thousands of font information files among ten times as many other files,
// each naming an outline file to look for: the directory is read once for
// the open, not twice for every font.
TEST_F(InputFaults, AFontDirectoryOfThousandsOfFilesIsReadOncePerOpen) {
  const fs::path drv = copy_driver_dir();
  const fs::path fonts = drv / "PSFONTS";
  fs::create_directory(fonts);
  for (int i = 0; i < 2000; ++i) {
    const std::string n = std::to_string(i);
    write_file(fonts / ("F" + n + ".PFI"), "name(Font" + n + ") file(font" + n + ") face(" +
                                               std::to_string(1000 + i % 200) + ")");
  }
  for (int i = 0; i < 18000; ++i) write_file(fonts / ("x" + std::to_string(i) + ".dat"), "");
  // A directory that has not changed for a while, as a font directory is.
  const timespec long_ago[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, fonts.c_str(), long_ago, 0), 0);
  write_file(drv / "POSTSCPT.CNF", "pfi(1)\n");

  RunOptions options;
  options.input = open_file_call("OUT.PS") + kClose + open_file_call("OUT2.PS") + kClose;
  options.time_bound = 60;
  const RunResult r = run({"--driver-dir", drv.string()}, options);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_LT(r.wall_seconds, 10.0);
  // Every file defined or replaced one of 200 fonts.
  EXPECT_NE(read_file(dir_ / "OUT2.PS").find("/fonts 213 array def"), std::string::npos);
}

}  // namespace
}  // namespace psdrv::host
