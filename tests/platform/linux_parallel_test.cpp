#include "platform/linux/linux_parallel.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

#include "platform/temp_dir.h"

namespace psdrv {
namespace {

TEST(BiosPrinterStatus, ConvertsTheRawStatusRegister) {
  struct Case {
    std::uint8_t raw;
    std::uint8_t bios;
    const char* what;
  };
  const Case cases[] = {
      {0xD8, 0x90, "idle and ready"}, {0xDF, 0x90, "bits 0-2 of the register are dropped"},
      {0x58, 0x10, "busy"},           {0x98, 0xD0, "acknowledging"},
      {0xC8, 0x80, "not selected"},   {0xF0, 0xB8, "out of paper, error line low"},
      {0xD0, 0x98, "error line low"}, {0x00, 0x48, "all lines low"},
      {0xFF, 0xB0, "all lines high"},
  };
  for (const Case& c : cases) EXPECT_EQ(bios_printer_status(c.raw), c.bios) << c.what;
  EXPECT_EQ(bios_printer_status(0xD8) & kPrinterFailureBits, 0);
}

class LinuxParallelTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  LinuxParallel parallel;
};

TEST_F(LinuxParallelTest, MissingDeviceReportsTimeOutAndIoError) {
  ASSERT_TRUE(parallel.set_device(0, dir.at("no-such-lp").c_str()));
  EXPECT_EQ(parallel.status(0), 0x09);
  EXPECT_EQ(parallel.print(0, 'x'), 0x09);
  EXPECT_EQ(parallel.status(3), 0x09);  // no such port
  EXPECT_EQ(parallel.print(3, 'x'), 0x09);
  EXPECT_FALSE(parallel.set_device(3, "/dev/lp3"));
  EXPECT_FALSE(parallel.set_device(0, ""));
}

TEST_F(LinuxParallelTest, PlainFileTakesTheBytesAndReportsReady) {
  dir.write("printer", "");
  ASSERT_TRUE(parallel.set_device(2, dir.at("printer").c_str()));
  EXPECT_EQ(parallel.status(2), kPrinterReady);
  for (char c : std::string("%!PS\n\x04"))
    EXPECT_EQ(parallel.print(2, static_cast<std::uint8_t>(c)), kPrinterReady);
  EXPECT_EQ(dir.read("printer"), std::string("%!PS\n\x04"));
}

// A file that others write too (the DOS name of the same printer) gets every
// byte at its end: nothing is written over.
TEST_F(LinuxParallelTest, PlainFileIsAppendedTo) {
  dir.write("printer", "");
  ASSERT_TRUE(parallel.set_device(0, dir.at("printer").c_str()));
  EXPECT_EQ(parallel.print(0, 'a'), kPrinterReady);
  {
    std::ofstream other(dir.at("printer"), std::ios::binary | std::ios::app);
    other << "OTHER";
  }
  EXPECT_EQ(parallel.print(0, 'b'), kPrinterReady);
  EXPECT_EQ(dir.read("printer"), "aOTHERb");
}

TEST_F(LinuxParallelTest, FifoWhoseReaderLeavesIsAnIoError) {
  signal(SIGPIPE, SIG_IGN);
  const std::string fifo = dir.at("lp.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(parallel.status(0), 0x09) << "no FIFO device yet";
  ASSERT_TRUE(parallel.set_device(0, fifo.c_str()));
  EXPECT_EQ(parallel.status(0), 0x09) << "no reader: no printer";
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(parallel.print(0, 'x'), kPrinterReady);
  ::close(reader);
  EXPECT_NE(parallel.print(0, 'y') & kPrinterIoError, 0);
}

TEST_F(LinuxParallelTest, FifoTakesTheBytesWhileSomeoneReads) {
  const std::string fifo = dir.at("lp.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The reading end opens first, so the port's non-blocking open finds a reader.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(parallel.set_device(1, fifo.c_str()));

  // More than a pipe holds, so the writer has to wait for the reader.
  const std::size_t total = 200000;
  std::string received;
  std::thread drain([&] {
    while (received.size() < total) {
      pollfd p{reader, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) break;
      char buffer[4096];
      const ssize_t n = ::read(reader, buffer, sizeof buffer);
      if (n <= 0) break;
      received.append(buffer, static_cast<std::size_t>(n));
    }
  });
  std::string sent;
  int failures = 0;
  for (std::size_t i = 0; i < total; ++i) {
    const auto byte = static_cast<std::uint8_t>('a' + i % 26);
    sent += static_cast<char>(byte);
    if (parallel.print(1, byte) != kPrinterReady) ++failures;
  }
  drain.join();
  ::close(reader);
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(received, sent);
}

TEST_F(LinuxParallelTest, PrinterThatTakesNothingTimesOut) {
  const std::string fifo = dir.at("stuck.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(parallel.set_device(0, fifo.c_str()));
  parallel.set_wait_milliseconds(20);
  std::uint8_t result = 0;
  for (int i = 0; i < 1 << 22 && result == 0; ++i) {
    const std::uint8_t s = parallel.print(0, 'z');
    if (s != kPrinterReady) result = s;
  }
  EXPECT_EQ(result, kPrinterReady | kPrinterTimeout);
  ::close(reader);
}

}  // namespace
}  // namespace psdrv
