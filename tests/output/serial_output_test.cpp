#include <functional>

#include "output/out_byte.h"
#include "platform/serial_bios.h"
#include "support/driver_fixture.h"

namespace psdrv::test {
namespace {

constexpr std::uint8_t kXon = 0x11;
constexpr std::uint8_t kXoff = 0x13;

class SerialOutput : public DriverTest {
 protected:
  SerialOutput() {
    set_driver_directory(2, "");
    files.add_file("C:\\PRTRERR.STR", "~1port~1~2~3~4~5~6~7~8~9~10~");
    state.port_type = kPortSerial;
    // The simulated clock moves on by one second at each reading, so a 3-second wait ends after a
    // few polls.
    clock.step = 1;
  }
  std::string sent() const { return std::string(serial.sent.begin(), serial.sent.end()); }
};

// Every wait of the serial port ends at the user's interrupt, without an
// alert: the line not ready at the open, a send that times out on a line
// that is up, and an XOFF that no XON follows.
TEST_F(SerialOutput, AnInterruptEndsEveryWaitWithoutAnAlert) {
  struct Case {
    const char* what;
    std::function<void()> set_up;
  };
  const Case cases[] = {
      {"lines down at the open", [this] { serial.ready_after_polls = -1; }},
      {"sends that time out", [this] { serial.send_timeouts = 1000000; }},
      {"XOFF without XON", [this] { serial.incoming = {kXoff}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_load();
    set_driver_directory(2, "");
    state.port_type = kPortSerial;
    serial = SimSerial();
    clock.step = 1;  // without the interrupt: an alert, or a stall of the simulator
    interrupts.asks = 0;
    interrupts.after_asks = 3;
    c.set_up();
    channel_open();
    out_byte('x');
    out_byte('y');
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_NE(state.output_suppressed, 0);
    EXPECT_LE(interrupts.asks, 5) << "it ended at the interrupt, and the output off asks no more";
  }
}

TEST_F(SerialOutput, OpenInitialisesAt9600N81) {
  channel_open();
  EXPECT_EQ(serial.init_params, (std::vector<std::uint8_t>{0xE3}));
  EXPECT_EQ(state.output_suppressed, 0);
  EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(SerialOutput, OpenWaitsUpTo3SecondsForCtsAndDsr) {
  serial.ready_after_polls = 3;  // init and two status polls find the lines down
  channel_open();
  EXPECT_EQ(state.output_suppressed, 0);
  EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(SerialOutput, OpenTimesOutAfter3Seconds) {
  serial.ready_after_polls = -1;
  // The wait starts at 58 and ends with the reading 1 of the next minute: (1 - 58 + 60) % 60 is 3.
  // Without the modulo the difference would be negative.
  clock.now = 58;
  int elapsed_at_alert = -1;
  alerts.on_show = [&](const SimAlerts::Shown&) {
    // The clock reading that ended the wait is the last one taken.
    elapsed_at_alert = (clock.now - 1 - state.wait_start_second + 60) % 60;
  };
  channel_open();
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_EQ(alerts.shown[0].text, "port");
  EXPECT_EQ(state.wait_start_second, 58);
  EXPECT_EQ(elapsed_at_alert, 3) << "measured across the minute";
  EXPECT_NE(state.output_suppressed, 0);
}

// A port that is not there is no line that is slow to come up: the open
// fails at once with the alert that the output cannot be opened.
TEST_F(SerialOutput, APortThatIsNotThereFailsTheOpenAtOnce) {
  files.add_file("C:\\PRTRERR.STR", "~1port~1~2~3~4~5~6~7~1cannot open~9~10~");
  serial.present = false;
  channel_open();
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_EQ(alerts.shown[0].text, "cannot open");
  EXPECT_NE(state.output_suppressed, 0);
  EXPECT_TRUE(serial.init_params.empty());
  EXPECT_EQ(clock.readings, 0);
  out_byte('x');
  EXPECT_TRUE(serial.sent.empty());
}

TEST_F(SerialOutput, RetryInitialisesThePortAgain) {
  serial.ready_after_polls = -1;
  alerts.answers = {2};
  alerts.on_show = [&](const SimAlerts::Shown&) {
    // The lines come up during the first alert, so the second initialisation finds them ready; a
    // second alert would mean that the retry had skipped it.
    if (alerts.shown.size() == 1) serial.ready_after_polls = 0;
  };
  channel_open();
  EXPECT_EQ(alerts.shown.size(), 1u);
  EXPECT_EQ(serial.init_params.size(), 2u);
  EXPECT_EQ(state.output_suppressed, 0);
}

TEST_F(SerialOutput, BytesOtherThanXoffAreDiscarded) {
  channel_open();
  serial.incoming = {'?', 'A'};
  out_byte('1');
  out_byte('2');
  EXPECT_EQ(sent(), "12");
  EXPECT_TRUE(serial.incoming.empty());
}

TEST_F(SerialOutput, XoffHoldsTheOutputUntilXon) {
  channel_open();
  // While held, neither a repeated XOFF nor other bytes change anything; the hold ends with the
  // XON pushed after the fiftieth timeout.
  serial.incoming = {kXoff, 'a', kXoff, 'b'};
  int timeouts_seen = 0;
  serial.on_receive_timeout = [&](SimSerial& s) {
    EXPECT_TRUE(s.sent.empty()) << "nothing is sent while held";
    if (++timeouts_seen == 50) s.incoming.push_back(kXon);
  };
  out_byte('x');
  EXPECT_EQ(sent(), "x");
  EXPECT_EQ(timeouts_seen, 50);
  EXPECT_FALSE(serial.stalled);
  EXPECT_TRUE(alerts.shown.empty()) << "the serial wait has no time limit and no alert";
  EXPECT_EQ(state.output_suppressed, 0);
}

TEST_F(SerialOutput, TimedOutSendIsRepeated) {
  channel_open();
  // A timed-out send has not delivered the byte, so repeating it cannot print it twice.
  serial.send_timeouts = 3;
  out_byte('z');
  EXPECT_EQ(sent(), "z");
  EXPECT_EQ(state.output_suppressed, 0);
}

// A line whose CTS and DSR drop is a printer that is gone, not one that is
// slow: after 3 seconds the user is asked, and giving up switches the
// output off.
TEST_F(SerialOutput, ALineThatGoesAwayIsAskedAboutAndGivenUp) {
  channel_open();
  out_byte('a');
  serial.vanished = true;
  // This byte runs into the alert and is given up; the next one is dropped without asking again.
  out_byte('b');
  out_byte('c');
  EXPECT_FALSE(serial.stalled) << "retried for ever";
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_EQ(alerts.shown[0].text, "port");
  EXPECT_NE(state.output_suppressed, 0);
  EXPECT_EQ(sent(), "a");
  EXPECT_GT(clock.idles, 0) << "the wait lets the processor go between its polls";
}

TEST_F(SerialOutput, ALineThatComesBackOnRetryTakesTheByte) {
  channel_open();
  serial.vanished = true;
  alerts.answers = {2};
  alerts.on_show = [&](const SimAlerts::Shown&) { serial.vanished = false; };
  out_byte('b');
  EXPECT_FALSE(serial.stalled);
  EXPECT_EQ(alerts.shown.size(), 1u);
  EXPECT_EQ(serial.init_params.size(), 2u) << "the retry initialises the port again";
  EXPECT_EQ(sent(), "b");
  EXPECT_EQ(state.output_suppressed, 0);
}

// The hold has no time limit of its own, so the lines must be watched while waiting for XON, not
// just when sending.
TEST_F(SerialOutput, ALineThatGoesAwayWhileHeldByXoffIsAskedAbout) {
  channel_open();
  serial.incoming = {kXoff};
  serial.on_receive_timeout = [](SimSerial& s) { s.vanished = true; };
  out_byte('x');
  EXPECT_FALSE(serial.stalled) << "waited for an XON that cannot come";
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_NE(state.output_suppressed, 0);
  EXPECT_EQ(sent(), "");
}

TEST_F(SerialOutput, XoffBetweenRepeatedSendsIsHonoured) {
  channel_open();
  serial.send_timeouts = 1;
  serial.on_receive_timeout = [](SimSerial& s) { s.incoming.push_back(kXon); };
  // After the first failed send the printer says XOFF; the resend waits for XON.
  struct XoffAfterTimeout final : SerialBios {
    SimSerial& inner;
    explicit XoffAfterTimeout(SimSerial& s) : inner(s) {}
    std::uint16_t init(std::uint8_t p, std::uint8_t b) override { return inner.init(p, b); }
    std::uint8_t send(std::uint8_t p, std::uint8_t b) override {
      const std::uint8_t status = inner.send(p, b);
      if (status & kLineTimeout) inner.incoming.push_back(kXoff);
      return status;
    }
    std::uint16_t receive(std::uint8_t p) override { return inner.receive(p); }
    std::uint16_t status(std::uint8_t p) override { return inner.status(p); }
    bool installed(std::uint8_t p) override { return inner.installed(p); }
  } wrapper(serial);
  install_platform({&files, &memory, &clock, &wrapper, &parallel, &alerts});
  out_byte('q');
  install_platform({&files, &memory, &clock, &serial, &parallel, &alerts});
  EXPECT_EQ(sent(), "q");
  EXPECT_GE(serial.receive_timeouts, 1);
}

}  // namespace
}  // namespace psdrv::test
