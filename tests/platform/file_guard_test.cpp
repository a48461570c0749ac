// The guard that keeps the driver from writing what it reads, alone and
// behind the file services and the ports.
#include "platform/linux/file_guard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/linux/linux_dos_files.h"
#include "platform/linux/linux_parallel.h"
#include "platform/linux/linux_serial.h"
#include "platform/temp_dir.h"

namespace psdrv {
namespace {

// Each test works on real files in a temporary directory, which is also drive C, so a file can be
// reached by its host path and by its DOS name under the same guard.
class FileGuardTest : public ::testing::Test {
 protected:
  FileGuardTest() {
    dir.write("ps2.pre", "preamble");
    dir.write("font.pfa", "outline");
    EXPECT_TRUE(files.map_drive('C', dir.path().c_str()));
    files.set_guard(&guard);
  }
  int open_fd(const std::string& name, int flags) {
    const int fd = ::open(dir.at(name).c_str(), flags | O_CLOEXEC);
    EXPECT_GE(fd, 0) << name;
    return fd;
  }

  test::TempDir dir;
  // Declared before files, which keeps a pointer to it: members are destroyed in reverse order, so
  // the guard outlives its user.
  FileGuard guard;
  LinuxDosFiles files;
};

// A hard link and a symbolic link lead to the same file, so comparing paths would miss both. The
// guard is asked by path and by open descriptor, and must give the same answer.
TEST_F(FileGuardTest, KnowsFilesByIdentityWhateverTheirName) {
  guard.protect(dir.at("ps2.pre").c_str());
  ASSERT_EQ(::link(dir.at("ps2.pre").c_str(), dir.at("hard.ps").c_str()), 0);
  ASSERT_EQ(::symlink(dir.at("ps2.pre").c_str(), dir.at("soft.ps").c_str()), 0);
  for (const char* name : {"ps2.pre", "hard.ps", "soft.ps"}) {
    EXPECT_TRUE(guard.is_protected(dir.at(name).c_str())) << name;
    const int fd = open_fd(name, O_WRONLY);
    EXPECT_FALSE(guard.admit_writer(fd)) << name;
    ::close(fd);
  }
  EXPECT_FALSE(guard.is_protected(dir.at("font.pfa").c_str()));
  EXPECT_FALSE(guard.is_protected(dir.at("missing").c_str()));
  guard.protect(dir.at("missing").c_str());  // nothing to protect: no harm
  guard.protect("/dev/null");                // only regular files are kept
  EXPECT_FALSE(guard.is_protected("/dev/null"));
}

TEST_F(FileGuardTest, AFileReadOnceIsNeverWrittenAndAnOpenOutputIsNeverRead) {
  // Being read leaves a lasting mark: closing the reader does not lift it, and the later writer is
  // still refused.
  const int reader = open_fd("font.pfa", O_RDONLY);
  EXPECT_TRUE(guard.admit_reader(reader));
  ::close(reader);
  const int late_writer = open_fd("font.pfa", O_WRONLY);
  EXPECT_FALSE(guard.admit_writer(late_writer)) << "read before: never written";
  ::close(late_writer);

  dir.write("out.ps", "");
  const int writer = open_fd("out.ps", O_WRONLY);
  EXPECT_TRUE(guard.admit_writer(writer));
  const int copy = open_fd("out.ps", O_RDONLY);
  EXPECT_FALSE(guard.admit_reader(copy)) << "an open output is not copied into itself";
  ::close(copy);
  // A writer's mark lasts until its release, unlike a reader's. The release takes the descriptor,
  // so it comes before the close, while the number still refers to this file.
  guard.release_writer(writer);
  ::close(writer);
  const int after = open_fd("out.ps", O_RDONLY);
  EXPECT_TRUE(guard.admit_reader(after)) << "once closed it is a file like any other";
  ::close(after);
}

TEST_F(FileGuardTest, FileServicesRefuseToWriteADriverFileOrToReadAnOpenOutput) {
  guard.protect(dir.at("ps2.pre").c_str());
  EXPECT_EQ(files.open("C:\\PS2.PRE", kOpenReadWrite), 0);
  EXPECT_EQ(files.open("C:\\ps2.pre", kOpenWrite), 0);
  EXPECT_EQ(files.create("C:\\PS2.PRE"), 0);
  EXPECT_EQ(dir.read("ps2.pre"), "preamble") << "create must not cut it before asking";
  const std::uint16_t read = files.open("C:\\PS2.PRE", kOpenRead);
  EXPECT_NE(read, 0) << "reading it is what it is for";
  files.close(read);

  const std::uint16_t out = files.create("C:\\OUT.PS");
  ASSERT_NE(out, 0);
  EXPECT_EQ(files.open("C:\\OUT.PS", kOpenRead), 0);
  // This close has to release the writer as well, or the open for reading below would still be
  // refused.
  EXPECT_TRUE(files.close(out));
  const std::uint16_t again = files.open("C:\\OUT.PS", kOpenRead);
  EXPECT_NE(again, 0);
  files.close(again);
}

TEST_F(FileGuardTest, PortsRefuseADriverFileAsTheirDevice) {
  guard.protect(dir.at("ps2.pre").c_str());
  LinuxParallel parallel;
  parallel.set_guard(&guard);
  // Naming the device succeeds even for a protected file; the refusal comes with the first use and
  // looks like a printer failure.
  ASSERT_TRUE(parallel.set_device(0, dir.at("ps2.pre").c_str()));
  EXPECT_EQ(parallel.print(0, 'x'), kPrinterTimeout | kPrinterIoError);

  LinuxSerial serial;
  serial.set_guard(&guard);
  // A short limit keeps the refused port from holding up the test.
  serial.set_wait_milliseconds(10);
  ASSERT_TRUE(serial.set_device(0, dir.at("ps2.pre").c_str()));
  const std::uint16_t init = serial.init(0, kSerial9600N81);
  EXPECT_NE(init & 0x8000, 0);
  // With neither CTS nor DSR reported, the refused port looks to the driver like a line with
  // nothing ready at the other end.
  EXPECT_EQ(init & (kModemCts | kModemDsr), 0);
  EXPECT_NE(serial.send(0, 'x') & kLineTimeout, 0);
  EXPECT_EQ(dir.read("ps2.pre"), "preamble");

  // A port device that is open is an output: the file services do not read it.
  dir.write("printer.out", "");
  ASSERT_TRUE(parallel.set_device(1, dir.at("printer.out").c_str()));
  // Printing opens the device and leaves it open, which makes the file an output by the time the
  // file services are asked to read it.
  EXPECT_EQ(parallel.print(1, 'y'), kPrinterReady);
  EXPECT_EQ(files.open("C:\\printer.out", kOpenRead), 0);
}

}  // namespace
}  // namespace psdrv
