#include "platform/linux/linux_dos_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/temp_dir.h"

namespace psdrv {
namespace {

using test::TempDir;

class LinuxDosFilesTest : public ::testing::Test {
 protected:
  LinuxDosFilesTest() {
    EXPECT_TRUE(files.map_drive('C', dir.path().c_str()));
    signal(SIGPIPE, SIG_IGN);  // the host ignores it too
  }

  std::string mapped(const char* name) {
    char out[LinuxDosFiles::kMaxHostPath];
    if (!files.host_path(name, out, sizeof out)) return "<none>";
    return out;
  }

  std::string read_all(std::uint16_t handle) {
    std::string text;
    std::uint8_t buffer[64];
    for (;;) {
      const std::int32_t n = files.read(handle, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
    }
    return text;
  }

  std::int32_t write_text(std::uint16_t handle, const std::string& text) {
    return files.write(handle, reinterpret_cast<const std::uint8_t*>(text.data()),
                       static_cast<std::uint16_t>(text.size()));
  }

  // Every name a search reports, in order.
  std::vector<std::string> search(const char* pattern, std::uint8_t mask) {
    std::vector<std::string> names;
    std::uint8_t dta[kDtaSize];
    for (bool found = files.find_first(pattern, mask, dta); found; found = files.find_next(dta)) {
      names.emplace_back(reinterpret_cast<const char*>(dta + kDtaNameOffset));
    }
    return names;
  }

  TempDir dir;
  LinuxDosFiles files;
};

// --- Mapping DOS names to host paths ---

TEST_F(LinuxDosFilesTest, MapsNamesThroughTheDriveTableWithoutRegardToCase) {
  dir.make_dir("Fonts/Sub");
  dir.write("DATA.TXT", "x");
  dir.write("Fonts/Sub/Cour.PFB", "x");
  const std::string d = dir.path();
  struct Case {
    std::string dos;
    std::string host;
  };
  const Case cases[] = {
      {"C:\\DATA.TXT", d + "/DATA.TXT"},
      {"c:\\data.txt", d + "/DATA.TXT"},
      {"C:data.txt", d + "/DATA.TXT"},  // no backslash: still from the drive's root
      {"C:\\", d},
      {"C:\\FONTS\\SUB\\COUR.PFB", d + "/Fonts/Sub/Cour.PFB"},
      {"C:/fonts/sub/cour.pfb", d + "/Fonts/Sub/Cour.PFB"},
      {"C:\\fonts\\\\SUB\\cour.pfb", d + "/Fonts/Sub/Cour.PFB"},
      {"C:\\FONTS\\SUB\\NEW.PS", d + "/Fonts/Sub/NEW.PS"},  // missing last part kept as spelled
      {"C:\\NODIR\\X.PS", d + "/NODIR/X.PS"},
      {d + "\\fonts\\sub\\COUR.pfb", d + "/Fonts/Sub/Cour.PFB"},  // host path, backslashes
      {"NOSUCH\\FILE.TXT", "NOSUCH/FILE.TXT"},                    // relative to the cwd
      {"C:\\..\\DATA.TXT", d + "/DATA.TXT"},                     // ".." stays at the drive root
      {"C:\\FONTS\\..\\..\\..\\DATA.TXT", d + "/DATA.TXT"},
      {"C:\\.\\FONTS\\.\\SUB\\COUR.PFB", d + "/Fonts/Sub/Cour.PFB"},
      {"Q:\\DATA.TXT", "<none>"},                                 // unknown drive
      {"Q:NUL", "<none>"},
  };
  for (const Case& c : cases) EXPECT_EQ(mapped(c.dos.c_str()), c.host) << c.dos;
}

TEST_F(LinuxDosFilesTest, PrefersTheExactSpellingThenTheFirstInByteOrder) {
  dir.make_dir("dup");
  for (const char* name : {"abc", "Abc", "ABC"}) dir.write(std::string("dup/") + name, name);
  EXPECT_EQ(mapped("C:\\dup\\abc"), dir.at("dup/abc"));
  EXPECT_EQ(mapped("C:\\dup\\Abc"), dir.at("dup/Abc"));
  EXPECT_EQ(mapped("C:\\dup\\aBC"), dir.at("dup/ABC"));
}

TEST_F(LinuxDosFilesTest, DriveRootMayEndInASlash) {
  dir.write("DATA.TXT", "x");
  ASSERT_TRUE(files.map_drive('d', (dir.path() + "/").c_str()));
  EXPECT_EQ(mapped("D:\\DATA.TXT"), dir.at("DATA.TXT"));
  files.unmap_drive('D');
  EXPECT_EQ(mapped("D:\\DATA.TXT"), "<none>");
}

TEST_F(LinuxDosFilesTest, RejectsBadDrivesAndTooLongPaths) {
  EXPECT_FALSE(files.map_drive('1', "/tmp"));
  EXPECT_FALSE(files.map_drive('C', ""));
  const std::string long_dir(LinuxDosFiles::kMaxHostPath, 'a');
  EXPECT_FALSE(files.map_drive('E', long_dir.c_str()));

  const std::string long_name = "C:\\" + std::string(LinuxDosFiles::kMaxHostPath, 'N');
  EXPECT_EQ(mapped(long_name.c_str()), "<none>");
  EXPECT_EQ(files.open(long_name.c_str(), kOpenRead), 0);
  EXPECT_EQ(files.create(long_name.c_str()), 0);

  char small[8];
  EXPECT_FALSE(files.host_path("C:\\DATA.TXT", small, sizeof small));
}

TEST_F(LinuxDosFilesTest, DeviceNamesMapToDevicesInAnyDirectory) {
  struct Case {
    const char* dos;
    const char* host;
  };
  const Case cases[] = {
      {"NUL", "/dev/null"},
      {"nul.txt", "/dev/null"},
      {"C:\\SUB\\nul", "/dev/null"},
      {"C:\\NOSUCH\\Nul.Ps", "/dev/null"},
      {"PRN", "/dev/lp0"},
      {"LPT1", "/dev/lp0"},
      {"lpt3.out", "/dev/lp2"},
      {"AUX", "/dev/ttyS0"},
      {"COM1", "/dev/ttyS0"},
      {"C:COM4", "/dev/ttyS3"},
      {"CON", "/dev/stdout"},
      {"LPT4", "LPT4"},
      {"NULL", "NULL"},
      {"C:\\NULX.TXT", nullptr},
  };
  for (const Case& c : cases) {
    const std::string want = c.host != nullptr ? c.host : dir.at("NULX.TXT");
    EXPECT_EQ(mapped(c.dos), want) << c.dos;
  }
  ASSERT_TRUE(files.set_printer_device(1, "/dev/usb/lp0"));
  ASSERT_TRUE(files.set_serial_device(3, "/dev/ttyUSB0"));
  EXPECT_EQ(mapped("LPT2"), "/dev/usb/lp0");
  EXPECT_EQ(mapped("COM4"), "/dev/ttyUSB0");
  EXPECT_FALSE(files.set_printer_device(3, "/dev/lp3"));
  EXPECT_FALSE(files.set_serial_device(4, "/dev/ttyS4"));
}

TEST_F(LinuxDosFilesTest, LinksOnADriveAreFollowedButNeverOutOfIt) {
  TempDir outside;
  outside.make_dir("deep");
  outside.write("SECRET.TXT", "x");
  dir.make_dir("sub");
  dir.write("sub/IN.TXT", "x");
  ASSERT_EQ(symlink((outside.path() + "/deep").c_str(), dir.at("Out").c_str()), 0);
  ASSERT_EQ(symlink(dir.at("sub").c_str(), dir.at("In").c_str()), 0);
  ASSERT_EQ(symlink("sub/IN.TXT", dir.at("rel.txt").c_str()), 0);
  ASSERT_EQ(symlink("../SECRET.TXT", dir.at("sub/up.txt").c_str()), 0);
  ASSERT_EQ(symlink(dir.at("nothing").c_str(), dir.at("dangling").c_str()), 0);
  const std::string d = dir.path();
  struct Case {
    const char* dos;
    std::string host;
  };
  const Case cases[] = {
      {"C:\\OUT\\..\\ESCAPE.PS", "<none>"},  // ".." after the link would leave the drive
      {"C:\\OUT\\X.PS", "<none>"},
      {"C:\\OUT", "<none>"},
      {"C:\\IN\\IN.TXT", d + "/sub/IN.TXT"},
      {"C:\\IN\\..\\NEW.PS", d + "/NEW.PS"},  // ".." of the real directory, inside
      {"C:\\REL.TXT", d + "/sub/IN.TXT"},
      {"C:\\SUB\\UP.TXT", d + "/SECRET.TXT"},   // inside: nothing of that name, kept as spelled
      {"C:\\DANGLING", "<none>"},
  };
  dir.write("SECRET.TXT", "inside");
  for (const Case& c : cases) EXPECT_EQ(mapped(c.dos), c.host) << c.dos;
  EXPECT_EQ(files.create("C:\\OUT\\..\\ESCAPE.PS"), 0);
  EXPECT_FALSE(outside.exists("ESCAPE.PS"));

  // A name without a drive is a host path: links are the host's business.
  const std::string host_name = d + "/Out/X.PS";
  EXPECT_EQ(mapped(host_name.c_str()), host_name);
}

// --- Handles ---

TEST_F(LinuxDosFilesTest, OpensReadsSeeksAndCloses) {
  dir.write("DATA.TXT", "hello world");
  const std::uint16_t h = files.open("c:\\data.txt", kOpenRead);
  ASSERT_GE(h, 5);
  std::uint8_t buffer[16];
  ASSERT_EQ(files.read(h, buffer, 5), 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "hello");
  EXPECT_EQ(files.seek(h, 0, kSeekEnd), 11);
  EXPECT_EQ(files.seek(h, -5, kSeekEnd), 6);
  EXPECT_EQ(read_all(h), "world");
  EXPECT_EQ(files.read(h, buffer, sizeof buffer), 0);  // end of file
  EXPECT_EQ(files.seek(h, 2, kSeekStart), 2);
  EXPECT_EQ(files.seek(h, 3, kSeekCurrent), 5);
  EXPECT_EQ(files.seek(h, -6, kSeekCurrent), -1);
  EXPECT_EQ(write_text(h, "x"), -1);  // opened for reading only
  files.close(h);
  EXPECT_EQ(files.read(h, buffer, sizeof buffer), -1);
  EXPECT_EQ(files.seek(h, 0, kSeekStart), -1);
  EXPECT_EQ(dir.read("DATA.TXT"), "hello world");
}

TEST_F(LinuxDosFilesTest, FailedOpensReturnZero) {
  dir.make_dir("FONTS");
  EXPECT_EQ(files.open("C:\\MISSING.TXT", kOpenRead), 0);
  EXPECT_EQ(files.open("C:\\FONTS", kOpenRead), 0);  // a directory is no file
  EXPECT_EQ(files.open("C:\\", kOpenRead), 0);
  EXPECT_EQ(files.create("C:\\FONTS"), 0);
  EXPECT_EQ(files.create("C:\\NODIR\\OUT.PS"), 0);
  EXPECT_EQ(files.open("Q:\\NUL", kOpenWrite), 0);
}

TEST_F(LinuxDosFilesTest, InvalidHandlesAreErrors) {
  std::uint8_t byte = 0;
  for (std::uint16_t h : {0, 1, 4, 5, 24, 25, 0xFFFF}) {
    EXPECT_EQ(files.read(h, &byte, 1), -1) << h;
    EXPECT_EQ(files.write(h, &byte, 1), -1) << h;
    EXPECT_EQ(files.seek(h, 0, kSeekStart), -1) << h;
    files.close(h);  // must be harmless
  }
}

TEST_F(LinuxDosFilesTest, CreateTruncatesTheExistingSpellingOrCreatesAsSpelled) {
  dir.write("OUT.PS", "old contents");
  std::uint16_t h = files.create("C:\\out.ps");
  ASSERT_NE(h, 0);
  EXPECT_EQ(files.seek(h, 0, kSeekEnd), 0);
  EXPECT_EQ(write_text(h, "new"), 3);
  EXPECT_EQ(files.seek(h, 0, kSeekStart), 0);
  EXPECT_EQ(read_all(h), "new");  // opened for reading and writing
  files.close(h);
  EXPECT_EQ(dir.read("OUT.PS"), "new");
  EXPECT_FALSE(dir.exists("out.ps"));

  h = files.create("C:\\Fresh.Ps");
  ASSERT_NE(h, 0);
  files.close(h);
  EXPECT_TRUE(dir.exists("Fresh.Ps"));
}

// Create empties a file that holds something, as DOS does, and leaves a new
// or empty one uncut: ext4 writes a file cut to nothing out to disk at its
// close, inside the job that wrote it.
TEST_F(LinuxDosFilesTest, CreateCutsOnlyAFileThatHoldsSomething) {
  dir.write("EMPTY.PS", "");
  dir.write("FULL.PS", "old contents");
  const struct {
    const char* name;
    unsigned long cuts;
  } cases[] = {{"C:\\NEW.PS", 0}, {"C:\\EMPTY.PS", 0}, {"C:\\FULL.PS", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const unsigned long before = files.truncations();
    const std::uint16_t h = files.create(c.name);
    ASSERT_NE(h, 0);
    EXPECT_EQ(files.truncations() - before, c.cuts);
    EXPECT_EQ(files.seek(h, 0, kSeekEnd), 0);
    EXPECT_EQ(write_text(h, "new"), 3);
    files.close(h);
  }
  EXPECT_EQ(dir.read("NEW.PS"), "new");
  EXPECT_EQ(dir.read("EMPTY.PS"), "new");
  EXPECT_EQ(dir.read("FULL.PS"), "new");
}

TEST_F(LinuxDosFilesTest, OpenForReadWriteThenSeekToEndAppends) {
  dir.write("OUT.PS", "first\n");
  const std::uint16_t h = files.open("C:\\OUT.PS", kOpenReadWrite);
  ASSERT_NE(h, 0);
  EXPECT_EQ(files.seek(h, 0, kSeekEnd), 6);
  EXPECT_EQ(write_text(h, "second\n"), 7);
  files.close(h);
  EXPECT_EQ(dir.read("OUT.PS"), "first\nsecond\n");

  const std::uint16_t w = files.open("C:\\OUT.PS", kOpenWrite);
  ASSERT_NE(w, 0);
  EXPECT_EQ(write_text(w, "F"), 1);
  std::uint8_t byte = 0;
  EXPECT_EQ(files.read(w, &byte, 1), -1);  // opened for writing only
  files.close(w);
  EXPECT_EQ(dir.read("OUT.PS"), "First\nsecond\n");
}

TEST_F(LinuxDosFilesTest, WritesOfNothingLeaveTheFileAlone) {
  dir.write("OUT.PS", "keep");
  const std::uint16_t h = files.open("C:\\OUT.PS", kOpenReadWrite);
  ASSERT_NE(h, 0);
  EXPECT_EQ(files.write(h, nullptr, 0), 0);
  files.close(h);
  EXPECT_EQ(dir.read("OUT.PS"), "keep");
}

TEST_F(LinuxDosFilesTest, HandleTableHasAFixedSize) {
  dir.write("DATA.TXT", "x");
  std::vector<std::uint16_t> handles;
  for (std::size_t i = 0; i < LinuxDosFiles::kMaxHandles; ++i) {
    const std::uint16_t h = files.open("C:\\DATA.TXT", kOpenRead);
    ASSERT_GE(h, 5);
    for (std::uint16_t other : handles) ASSERT_NE(h, other);
    handles.push_back(h);
  }
  EXPECT_EQ(files.open("C:\\DATA.TXT", kOpenRead), 0);
  files.close(handles[3]);
  EXPECT_EQ(files.open("C:\\DATA.TXT", kOpenRead), handles[3]);
}

// --- Devices ---

TEST_F(LinuxDosFilesTest, NulSwallowsWritesAndReadsNothing) {
  dir.make_dir("SUB");
  for (const char* name : {"NUL", "NUL.TXT", "C:\\SUB\\nul", "c:\\nosuch\\Nul.ps"}) {
    const std::uint16_t h = files.create(name);
    ASSERT_NE(h, 0) << name;
    EXPECT_EQ(write_text(h, "vanishes"), 8) << name;
    std::uint8_t byte = 0;
    EXPECT_EQ(files.read(h, &byte, 1), 0) << name;
    files.close(h);
  }
  EXPECT_FALSE(dir.exists("SUB/nul"));
  EXPECT_FALSE(dir.exists("nosuch"));
}

TEST_F(LinuxDosFilesTest, PrinterAndSerialNamesOpenTheirDevicesWithoutTruncating) {
  dir.write("lp1.dev", "OLD");
  dir.write("com2.dev", "");
  ASSERT_TRUE(files.set_printer_device(1, dir.at("lp1.dev").c_str()));
  ASSERT_TRUE(files.set_serial_device(1, dir.at("com2.dev").c_str()));

  std::uint16_t h = files.create("C:\\LPT2.PS");
  ASSERT_NE(h, 0);
  files.close(h);
  EXPECT_EQ(dir.read("lp1.dev"), "OLD");

  h = files.open("com2", kOpenReadWrite);
  ASSERT_NE(h, 0);
  EXPECT_EQ(write_text(h, "%!PS"), 4);
  files.close(h);
  EXPECT_EQ(dir.read("com2.dev"), "%!PS");

  ASSERT_TRUE(files.set_printer_device(0, dir.at("missing/lp0").c_str()));
  EXPECT_EQ(files.create("PRN"), 0);
}

TEST_F(LinuxDosFilesTest, ConWritesTheStandardOutput) {
  // CON is the standard output of the moment it is opened.
  dir.write("screen", "");
  std::fflush(stdout);
  const int saved = dup(1);
  ASSERT_GE(saved, 0);
  const int screen = ::open(dir.at("screen").c_str(), O_WRONLY);
  ASSERT_GE(screen, 0);
  dup2(screen, 1);
  ::close(screen);
  const std::uint16_t h = files.open("con", kOpenReadWrite);
  dup2(saved, 1);
  ::close(saved);
  ASSERT_NE(h, 0);
  EXPECT_EQ(write_text(h, "on screen"), 9);
  files.close(h);
  EXPECT_EQ(dir.read("screen"), "on screen");
}

TEST_F(LinuxDosFilesTest, OnlyRegularFilesAreRead) {
  dir.make_dir("SUB");
  ASSERT_EQ(mkfifo(dir.at("PIPE.CNF").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", dir.at("ZERO.CNF").c_str()), 0);
  for (const char* name : {"C:\\PIPE.CNF", "C:\\ZERO.CNF", "C:\\SUB"}) {
    EXPECT_EQ(files.open(name, kOpenRead), 0) << name;  // and no wait for a writer
  }
  // The output devices are never read: a printer that does not speak
  // would hold the reader for ever.
  dir.write("com1.dev", "");
  ASSERT_TRUE(files.set_serial_device(0, dir.at("com1.dev").c_str()));
  EXPECT_EQ(files.open("COM1", kOpenRead), 0);
  EXPECT_EQ(files.open("LPT1", kOpenRead), 0);
}

TEST_F(LinuxDosFilesTest, AnOutputFifoIsWrittenOnlyAndNeedsAReader) {
  ASSERT_EQ(mkfifo(dir.at("out.fifo").c_str(), 0600), 0);
  EXPECT_EQ(files.open("C:\\OUT.FIFO", kOpenReadWrite), 0) << "no reader";
  EXPECT_EQ(files.create("C:\\out.fifo"), 0);

  const int reader = ::open(dir.at("out.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const std::uint16_t h = files.open("C:\\OUT.FIFO", kOpenReadWrite);
  ASSERT_NE(h, 0);
  EXPECT_EQ(write_text(h, "%!PS"), 4);
  std::uint8_t byte = 0;
  EXPECT_EQ(files.read(h, &byte, 1), -1) << "never a reader of its own pipe";
  char got[8] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 4);
  EXPECT_STREQ(got, "%!PS");
  ::close(reader);
  EXPECT_EQ(write_text(h, "more"), -1) << "the reader left: EPIPE, not SIGPIPE";
  files.close(h);
}

TEST_F(LinuxDosFilesTest, ComnOnATtyIsARawLine) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  ASSERT_TRUE(files.set_serial_device(1, ptsname(master)));
  const std::uint16_t h = files.open("C:\\COM2", kOpenReadWrite);
  ASSERT_NE(h, 0);
  EXPECT_EQ(write_text(h, "a\r\nb\n\x11\x13"), 7);
  char got[16] = {};
  pollfd p{master, POLLIN, 0};
  ASSERT_GT(poll(&p, 1, 2000), 0);
  EXPECT_EQ(::read(master, got, sizeof got), 7);
  EXPECT_EQ(std::string(got, 7), "a\r\nb\n\x11\x13") << "no CR before the LF, no flow control";
  files.close(h);
  ::close(master);
}

// --- Directory searches ---

class LinuxDosFilesSearchTest : public LinuxDosFilesTest {
 protected:
  LinuxDosFilesSearchTest() {
    dir.make_dir("Fonts/DIR.PFI");
    dir.write("Fonts/cour.pfi", "12345");
    dir.write("Fonts/TIMES.pfi", "x");
    dir.write("Fonts/longername.pfi", "x");
    dir.write("Fonts/x.pfix", "x");
    dir.write("Fonts/a b.pfi", "x");
    dir.write("Fonts/.hid.pfi", "x");
    dir.write("Fonts/helv.pfb", "x");
    dir.write("Fonts/ro.pfi", "x");
    chmod(dir.at("Fonts/ro.pfi").c_str(), 0444);
  }
};

TEST_F(LinuxDosFilesSearchTest, FindsMatchingFilesSortedWithTheirDiskSpelling) {
  struct Case {
    std::string pattern;
    std::uint8_t mask;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"C:\\FONTS\\*.PFI", 0, {"TIMES.pfi", "cour.pfi"}},
      {"C:\\FONTS\\*.PFI", kAttrReadOnly | kAttrHidden, {"TIMES.pfi", "cour.pfi", "ro.pfi"}},
      {"c:\\fonts\\*.pfi", kAttrHidden, {"TIMES.pfi", "cour.pfi"}},
      {"C:/Fonts/*.*", 3, {"TIMES.pfi", "cour.pfi", "helv.pfb", "ro.pfi"}},
      {"C:\\FONTS\\COUR.PFI", 3, {"cour.pfi"}},
      {"C:\\FONTS\\?OUR.PF?", 3, {"cour.pfi"}},
      {"C:\\FONTS\\*", 3, {}},  // no file without an extension
      {"C:\\FONTS\\*.PFX", 3, {}},
      {"C:\\NODIR\\*.PFI", 3, {}},
      {"Q:\\FONTS\\*.PFI", 3, {}},
      {"C:\\FONTS\\", 3, {}},
      {dir.path() + "/Fonts/H*.PFB", 3, {"helv.pfb"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(search(c.pattern.c_str(), c.mask), c.names) << c.pattern;
  }
}

TEST_F(LinuxDosFilesSearchTest, PatternWithoutDirectorySearchesTheDriveRoot) {
  dir.write("ROOT.PFI", "x");
  EXPECT_EQ(search("C:*.PFI", 3), std::vector<std::string>{"ROOT.PFI"});
}

TEST_F(LinuxDosFilesSearchTest, FillsTheDtaAsDosDoes) {
  dir.write("Fonts/ABCDEFGH.PFB", std::string(300, 'z'));
  std::tm when{};
  when.tm_year = 2001 - 1900;
  when.tm_mon = 1;
  when.tm_mday = 3;
  when.tm_hour = 4;
  when.tm_min = 5;
  when.tm_sec = 7;
  when.tm_isdst = -1;
  const timespec times[2] = {{mktime(&when), 0}, {mktime(&when), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, dir.at("Fonts/ABCDEFGH.PFB").c_str(), times, 0), 0);

  std::uint8_t dta[kDtaSize];
  std::memset(dta, 0xEE, sizeof dta);
  ASSERT_TRUE(files.find_first("C:\\FONTS\\ABCDEFGH.PFB", 3, dta));
  EXPECT_EQ(dta[kDtaAttributeOffset], 0);
  EXPECT_EQ(dta[kDtaTimeOffset] | dta[kDtaTimeOffset + 1] << 8, (4 << 11) | (5 << 5) | 3);
  EXPECT_EQ(dta[kDtaDateOffset] | dta[kDtaDateOffset + 1] << 8, (21 << 9) | (2 << 5) | 3);
  const std::uint8_t size[4] = {300 & 0xFF, 300 >> 8, 0, 0};
  EXPECT_EQ(std::memcmp(dta + kDtaSizeOffset, size, 4), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(dta + kDtaNameOffset), "ABCDEFGH.PFB");
  EXPECT_EQ(dta[kDtaNameOffset + 12], 0);

  ASSERT_TRUE(files.find_first("C:\\FONTS\\RO.PFI", 3, dta));
  EXPECT_EQ(dta[kDtaAttributeOffset], kAttrReadOnly);
  EXPECT_STREQ(reinterpret_cast<const char*>(dta + kDtaNameOffset), "ro.pfi");
  for (unsigned i = kDtaNameOffset + 7; i < kDtaSize; ++i) EXPECT_EQ(dta[i], 0) << i;
}

TEST_F(LinuxDosFilesSearchTest, TimesBefore1980AreClampedToItsStart) {
  const timespec times[2] = {{0, 0}, {0, 0}};  // 1970
  ASSERT_EQ(utimensat(AT_FDCWD, dir.at("Fonts/cour.pfi").c_str(), times, 0), 0);
  std::uint8_t dta[kDtaSize];
  ASSERT_TRUE(files.find_first("C:\\FONTS\\COUR.PFI", 3, dta));
  EXPECT_EQ(dta[kDtaTimeOffset] | dta[kDtaTimeOffset + 1] << 8, 0);
  EXPECT_EQ(dta[kDtaDateOffset] | dta[kDtaDateOffset + 1] << 8, (1 << 5) | 1);
}

TEST_F(LinuxDosFilesSearchTest, FindNextAfterAFailedFindFirstFindsNothing) {
  std::uint8_t dta[kDtaSize];
  ASSERT_TRUE(files.find_first("C:\\FONTS\\*.PFI", 3, dta));
  EXPECT_FALSE(files.find_first("C:\\FONTS\\*.XYZ", 3, dta));
  EXPECT_FALSE(files.find_next(dta));
  std::memset(dta, 0, sizeof dta);
  EXPECT_FALSE(files.find_next(dta));
}

TEST_F(LinuxDosFilesSearchTest, SavedDtaContinuesAfterANestedSearch) {
  std::uint8_t dta[kDtaSize];
  ASSERT_TRUE(files.find_first("C:\\FONTS\\*.PFI", 3, dta));
  EXPECT_STREQ(reinterpret_cast<const char*>(dta + kDtaNameOffset), "TIMES.pfi");
  std::uint8_t saved[kDtaSize];
  std::memcpy(saved, dta, sizeof dta);

  ASSERT_TRUE(files.find_first("C:\\FONTS\\*.PFB", 3, dta));
  EXPECT_STREQ(reinterpret_cast<const char*>(dta + kDtaNameOffset), "helv.pfb");
  EXPECT_FALSE(files.find_next(dta));

  std::memcpy(dta, saved, sizeof dta);
  ASSERT_TRUE(files.find_next(dta));
  EXPECT_STREQ(reinterpret_cast<const char*>(dta + kDtaNameOffset), "cour.pfi");

  // The state is in the DTA: restoring it again repeats from the same place.
  std::memcpy(dta, saved, sizeof dta);
  ASSERT_TRUE(files.find_next(dta));
  EXPECT_STREQ(reinterpret_cast<const char*>(dta + kDtaNameOffset), "cour.pfi");
  ASSERT_TRUE(files.find_next(dta));
  EXPECT_STREQ(reinterpret_cast<const char*>(dta + kDtaNameOffset), "ro.pfi");
  EXPECT_FALSE(files.find_next(dta));
}

TEST_F(LinuxDosFilesSearchTest, StaleOrForeignDtaFindsNothing) {
  std::uint8_t first[kDtaSize];
  ASSERT_TRUE(files.find_first("C:\\FONTS\\*.PFI", 3, first));
  std::uint8_t recent[kDtaSize];
  for (std::size_t i = 0; i < LinuxDosFiles::kSearchSlots; ++i) {
    ASSERT_TRUE(files.find_first("C:\\FONTS\\*.PFI", 3, recent));
  }
  EXPECT_FALSE(files.find_next(first));  // its slot went to a later search
  EXPECT_TRUE(files.find_next(recent));

  LinuxDosFiles other;
  ASSERT_TRUE(other.map_drive('C', dir.path().c_str()));
  std::uint8_t foreign[kDtaSize];
  ASSERT_TRUE(other.find_first("C:\\FONTS\\*.PFB", 3, foreign));
  EXPECT_FALSE(files.find_next(foreign));

  std::uint8_t garbage[kDtaSize];
  std::memset(garbage, 0xFF, sizeof garbage);
  EXPECT_FALSE(files.find_next(garbage));
}

// A directory that has not changed for a while is read once and its
// listing kept; one that changes is read again.
TEST_F(LinuxDosFilesSearchTest, AQuietDirectoryIsListedOnce) {
  const timespec long_ago[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
  const std::string fonts = dir.at("Fonts");
  ASSERT_EQ(utimensat(AT_FDCWD, fonts.c_str(), long_ago, 0), 0);
  const unsigned long reads = files.directory_reads();
  EXPECT_EQ(search("C:\\FONTS\\COUR.PFI", 3), std::vector<std::string>{"cour.pfi"});
  EXPECT_EQ(search("C:\\FONTS\\*.PFI", 3).size(), 3u);
  EXPECT_TRUE(search("C:\\FONTS\\NONE.PFB", 3).empty());
  EXPECT_EQ(files.directory_reads(), reads + 1);

  // A directory that changes is read again, at once: it was changed just
  // now, so its listing is not kept either.
  ASSERT_EQ(unlink(dir.at("Fonts/cour.pfi").c_str()), 0);
  EXPECT_TRUE(search("C:\\FONTS\\COUR.PFI", 3).empty());
  dir.write("Fonts/NEW.PFI", "x");
  EXPECT_EQ(search("C:\\FONTS\\NEW.PFI", 3), std::vector<std::string>{"NEW.PFI"});
  EXPECT_EQ(search("C:\\FONTS\\NEW.PFI", 3), std::vector<std::string>{"NEW.PFI"});
  EXPECT_EQ(files.directory_reads(), reads + 4);

  // So does one this object writes into.
  ASSERT_EQ(utimensat(AT_FDCWD, fonts.c_str(), long_ago, 0), 0);
  EXPECT_TRUE(search("C:\\FONTS\\MADE.PFI", 3).empty());
  const std::uint16_t h = files.create("C:\\FONTS\\MADE.PFI");
  ASSERT_NE(h, 0);
  files.close(h);
  EXPECT_EQ(search("C:\\FONTS\\MADE.PFI", 3), std::vector<std::string>{"MADE.PFI"});
}

TEST_F(LinuxDosFilesSearchTest, SearchInUseKeepsItsSlot) {
  // A search still being read is the most recently used, so later searches
  // take the other slots first.
  std::uint8_t kept[kDtaSize];
  ASSERT_TRUE(files.find_first("C:\\FONTS\\*.PFI", 3, kept));
  std::uint8_t dta[kDtaSize];
  for (std::size_t i = 0; i + 1 < LinuxDosFiles::kSearchSlots; ++i) {
    ASSERT_TRUE(files.find_first("C:\\FONTS\\*.PFB", 3, dta));
  }
  ASSERT_TRUE(files.find_next(kept));
  ASSERT_TRUE(files.find_first("C:\\FONTS\\*.PFB", 3, dta));
  ASSERT_TRUE(files.find_next(kept));
  EXPECT_STREQ(reinterpret_cast<const char*>(kept + kDtaNameOffset), "ro.pfi");
}

}  // namespace
}  // namespace psdrv
