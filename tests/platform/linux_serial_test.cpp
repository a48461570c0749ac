#include "platform/linux/linux_serial.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/temp_dir.h"

namespace psdrv {
namespace {

constexpr std::uint8_t kXon = 0x11;
constexpr std::uint8_t kXoff = 0x13;

// A pty pair: the serial port drives the slave side, the test plays the
// printer on the master side.
class LinuxSerialTest : public ::testing::Test {
 protected:
  LinuxSerialTest() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(grantpt(master), 0);
    EXPECT_EQ(unlockpt(master), 0);
    const char* name = ptsname(master);
    if (name != nullptr) slave_path = name;
    EXPECT_TRUE(serial.set_device(0, slave_path.c_str()));
    serial.set_wait_milliseconds(100);
  }
  ~LinuxSerialTest() override {
    if (master >= 0) ::close(master);
  }

  // The termios of the slave as any process opening the device sees it.
  termios slave_termios() const {
    termios t{};
    const int fd = ::open(slave_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(tcgetattr(fd, &t), 0);
    ::close(fd);
    return t;
  }

  // Reads what has arrived at the master, waiting up to a second for the first byte.
  std::string from_port(std::size_t count) const {
    std::string got;
    while (got.size() < count) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 1000) <= 0) break;
      char buffer[256];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

  void to_port(std::uint8_t byte) const { ASSERT_EQ(::write(master, &byte, 1), 1); }

  // Waits until the port reports data ready.
  bool data_ready() {
    for (int i = 0; i < 100; ++i) {
      if (((serial.status(0) >> 8) & kLineDataReady) != 0) return true;
      usleep(10 * 1000);
    }
    return false;
  }

  int master = -1;
  std::string slave_path;
  LinuxSerial serial;
};

TEST_F(LinuxSerialTest, InitSetsTheLineRawAt9600N81WithoutFlowControl) {
  const std::uint16_t result = serial.init(0, kSerial9600N81);
  EXPECT_EQ(result & 0x8000, 0);
  EXPECT_EQ(result & (kModemCts | kModemDsr), kModemCts | kModemDsr);  // a pty has no modem lines
  const termios t = slave_termios();
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
  EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B9600));
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_NE(t.c_cflag & CLOCAL, 0u);
  EXPECT_NE(t.c_cflag & CREAD, 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | ISTRIP), 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
}

TEST(LinuxSerialParams, DecodesEveryFieldOfTheParameterByte) {
  struct Case {
    std::uint8_t params;
    speed_t speed;
    tcflag_t size;
    bool parity;
    bool odd;
    bool two_stop;
  };
  const Case cases[] = {
      {0x03, B110, CS8, false, false, false},  {0x23, B150, CS8, false, false, false},
      {0x43, B300, CS8, false, false, false},  {0x63, B600, CS8, false, false, false},
      {0x97, B1200, CS8, false, false, true},  {0xBB, B2400, CS8, true, false, false},
      {0xCA, B4800, CS7, true, true, false},   {0xFE, B9600, CS7, true, false, true},
      {0xF3, B9600, CS8, false, false, false},  // parity 10 is none too
      {0xE3, B9600, CS8, false, false, false},
  };
  for (const Case& c : cases) {
    termios t{};
    t.c_iflag = IXON | IXOFF | ICRNL;
    t.c_cflag = CS5 | PARENB | PARODD | CSTOPB | CRTSCTS;
    t.c_lflag = ICANON | ECHO;
    set_line_from_bios_params(t, c.params);
    EXPECT_EQ(cfgetispeed(&t), c.speed) << int{c.params};
    EXPECT_EQ(cfgetospeed(&t), c.speed) << int{c.params};
    EXPECT_EQ(t.c_cflag & CSIZE, c.size) << int{c.params};
    EXPECT_EQ((t.c_cflag & PARENB) != 0, c.parity) << int{c.params};
    if (c.parity) {
      EXPECT_EQ((t.c_cflag & PARODD) != 0, c.odd) << int{c.params};
    }
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.two_stop) << int{c.params};
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u) << int{c.params};
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u) << int{c.params};
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD)) << int{c.params};
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u) << int{c.params};
  }
}

TEST_F(LinuxSerialTest, InitSetsSpeedAndStopBitsOnTheDevice) {
  // A pty keeps 8 bits without parity whatever it is told; speed and stop
  // bits show that init reached the device.
  serial.init(0, 0x97);  // 1200 baud, two stop bits
  termios t = slave_termios();
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B1200));
  EXPECT_NE(t.c_cflag & CSTOPB, 0u);
  serial.init(0, kSerial9600N81);
  t = slave_termios();
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
  EXPECT_EQ(t.c_cflag & CSTOPB, 0u);
}

TEST_F(LinuxSerialTest, SentBytesArriveAtTheFarEnd) {
  serial.init(0, kSerial9600N81);
  // Includes the flow-control bytes and a line end, which must pass unchanged.
  const std::string bytes = std::string("%!PS\n\r") + char{kXon} + char{kXoff} + '\x04';
  for (char c : bytes) EXPECT_EQ(serial.send(0, static_cast<std::uint8_t>(c)) & kLineTimeout, 0);
  EXPECT_EQ(from_port(bytes.size()), bytes);
}

TEST_F(LinuxSerialTest, XoffFromThePrinterIsReceivedAndDoesNotStopOutput) {
  serial.init(0, kSerial9600N81);
  EXPECT_EQ((serial.status(0) >> 8) & kLineDataReady, 0);
  to_port(kXoff);
  ASSERT_TRUE(data_ready());
  const std::uint16_t got = serial.receive(0);
  EXPECT_EQ(got & 0x8000, 0);
  EXPECT_EQ(got & 0xFF, kXoff);
  EXPECT_EQ((serial.status(0) >> 8) & kLineDataReady, 0);
  // The line discipline must not have acted on the XOFF.
  EXPECT_EQ(serial.send(0, 'A') & kLineTimeout, 0);
  EXPECT_EQ(from_port(1), "A");
}

TEST_F(LinuxSerialTest, StatusShowsAnEmptyTransmitterAndTheModemLines) {
  serial.init(0, kSerial9600N81);
  serial.send(0, 'x');
  from_port(1);
  const std::uint16_t s = serial.status(0);
  EXPECT_EQ(s & 0x8000, 0);
  EXPECT_EQ((s >> 8) & 0x60, 0x60);
  EXPECT_EQ(s & (kModemCts | kModemDsr), kModemCts | kModemDsr);
}

TEST_F(LinuxSerialTest, ReceiveTimesOutWhenNothingComes) {
  serial.init(0, kSerial9600N81);
  const auto start = std::chrono::steady_clock::now();
  const std::uint16_t got = serial.receive(0);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_NE(got & 0x8000, 0);
  EXPECT_GE(waited, std::chrono::milliseconds(90));
  EXPECT_LT(waited, std::chrono::milliseconds(2000));
}

TEST_F(LinuxSerialTest, SendTimesOutWhenTheFarEndStopsReading) {
  serial.init(0, kSerial9600N81);
  serial.set_wait_milliseconds(20);
  bool timed_out = false;
  for (int i = 0; i < 1 << 20 && !timed_out; ++i)
    timed_out = (serial.send(0, 'z') & kLineTimeout) != 0;
  EXPECT_TRUE(timed_out);
}

TEST_F(LinuxSerialTest, PortUsedBeforeInitIsOpenedRaw) {
  EXPECT_EQ(serial.send(0, 'q') & kLineTimeout, 0);
  EXPECT_EQ(from_port(1), "q");
  const termios t = slave_termios();
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
}

// Asking whether the port is there opens it for use and leaves it open: an
// open and close of its own would hang the line up before the document,
// which the far end (here the pty's master) reads as the printer's cable
// pulled.
TEST_F(LinuxSerialTest, AskingWhetherThePortIsThereKeepsItsLineUp) {
  EXPECT_TRUE(serial.installed(0));
  pollfd p{master, POLLIN, 0};
  ASSERT_GE(poll(&p, 1, 0), 0);
  EXPECT_EQ(p.revents & POLLHUP, 0) << "the line was hung up";
  EXPECT_EQ(serial.send(0, 'q') & kLineTimeout, 0);
  EXPECT_EQ(from_port(1), "q");
}

// A line whose far end hangs up fails: its lines read down from then on,
// so that the driver sees a printer that is not there, not a slow one.
TEST_F(LinuxSerialTest, AHungUpLineReadsAsOneWithItsLinesDown) {
  serial.init(0, kSerial9600N81);
  EXPECT_EQ(serial.send(0, 'a') & kLineTimeout, 0);
  EXPECT_EQ(from_port(1), "a");
  ::close(master);
  master = -1;
  const std::uint16_t status = serial.status(0);
  EXPECT_NE(status & 0x8000, 0);
  EXPECT_EQ(status & (kModemCts | kModemDsr), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_NE(serial.send(0, 'b') & kLineTimeout, 0);
  EXPECT_NE(serial.receive(0) & 0x8000, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500))
      << "a failed line answers at once";
  // A retry opens the device again; a pty whose master is gone stays gone.
  EXPECT_EQ(serial.init(0, kSerial9600N81) & (kModemCts | kModemDsr), 0);
}

TEST_F(LinuxSerialTest, AFailedWriteFailsTheLineUntilInit) {
  test::TempDir dir;
  const std::string fifo = dir.at("com.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(serial.set_device(1, fifo.c_str()));
  EXPECT_EQ(serial.init(1, kSerial9600N81) & (kModemCts | kModemDsr), kModemCts | kModemDsr);
  signal(SIGPIPE, SIG_IGN);
  ::close(reader);  // the reader leaves: EPIPE
  EXPECT_NE(serial.send(1, 'x') & kLineTimeout, 0);
  EXPECT_EQ(serial.status(1) & (kModemCts | kModemDsr), 0);
  // A new reader and an init bring the line back.
  const int again = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(again, 0);
  EXPECT_EQ(serial.init(1, kSerial9600N81) & (kModemCts | kModemDsr), kModemCts | kModemDsr);
  EXPECT_EQ(serial.send(1, 'y') & kLineTimeout, 0);
  char got = 0;
  EXPECT_EQ(::read(again, &got, 1), 1);
  EXPECT_EQ(got, 'y');
  ::close(again);
}

// A FIFO or a file cannot answer: what the driver wrote must never come back
// to it as the printer's reply.
TEST_F(LinuxSerialTest, AFifoOrAFileIsNeverReadBack) {
  test::TempDir dir;
  const std::string fifo = dir.at("com.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  dir.write("com.file", "OLD");
  ASSERT_TRUE(serial.set_device(1, fifo.c_str()));
  ASSERT_TRUE(serial.set_device(2, dir.at("com.file").c_str()));
  for (std::uint8_t port : {1, 2}) {
    serial.init(port, kSerial9600N81);
    for (char c : std::string("\x13%!PS")) serial.send(port, static_cast<std::uint8_t>(c));
    EXPECT_EQ((serial.status(port) >> 8) & kLineDataReady, 0) << int{port};
    EXPECT_NE(serial.receive(port) & 0x8000, 0) << int{port};
  }
  char got[16] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 5);
  EXPECT_EQ(std::string(got, 5), "\x13%!PS");
  EXPECT_EQ(dir.read("com.file"), "OLD\x13%!PS") << "a file takes the bytes at its end";
  ::close(reader);
}

// A FIFO without reader is a port that is not ready, not one that blocks.
TEST_F(LinuxSerialTest, AFifoWithoutReaderIsNotReady) {
  test::TempDir dir;
  const std::string fifo = dir.at("com.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(serial.set_device(1, fifo.c_str()));
  const std::uint16_t init = serial.init(1, kSerial9600N81);
  EXPECT_NE(init & 0x8000, 0);
  EXPECT_EQ(init & (kModemCts | kModemDsr), 0);
}

TEST_F(LinuxSerialTest, MissingDeviceOrPortTimesOut) {
  test::TempDir dir;
  ASSERT_TRUE(serial.set_device(1, dir.at("no-such-tty").c_str()));
  EXPECT_NE(serial.init(1, kSerial9600N81) & 0x8000, 0);
  EXPECT_NE(serial.status(1) & 0x8000, 0);
  EXPECT_NE(serial.receive(1) & 0x8000, 0);
  EXPECT_NE(serial.send(1, 'x') & kLineTimeout, 0);
  EXPECT_NE(serial.init(4, kSerial9600N81) & 0x8000, 0);
  EXPECT_FALSE(serial.set_device(4, "/dev/ttyS4"));
  EXPECT_FALSE(serial.set_device(0, ""));
}

}  // namespace
}  // namespace psdrv
