#include <fstream>
#include <functional>
#include <iterator>

#include "output/alerts.h"
#include "output/out_byte.h"
#include "support/document_fixture.h"
#include "support/driver_fixture.h"
#include "support/error_entries.h"

namespace psdrv::test {
namespace {

// Printer statuses as the BIOS reports them.
constexpr std::uint8_t kReady = 0x90;            // not busy, selected
constexpr std::uint8_t kOffline = 0xC1;          // time-out, acknowledging, not selected
constexpr std::uint8_t kNoPaper = 0x31 | 0x40;   // time-out, selected, out of paper, acknowledging
constexpr std::uint8_t kIoError = 0x18 | 0x01;   // selected, I/O error, time-out
constexpr std::uint8_t kNoAck = 0x11;            // time-out, selected, no acknowledge
constexpr std::uint8_t kBusyOnly = 0x51;         // time-out while selected, acknowledging, with paper

class ParallelOutput : public DriverTest {
 protected:
  ParallelOutput() {
    set_driver_directory(2, "");
    files.add_file("C:\\PRTRERR.STR", "~1zero~1one~1two~3~4~5~6~7~8~9~10~");
    state.port_type = kPortParallel;
    state.port_number = 1;
    parallel.clock = &clock;
  }
};

TEST_F(ParallelOutput, ReadyPrinterTakesEveryByte) {
  channel_open();
  for (char c : std::string("%!PS")) out_byte(static_cast<std::uint8_t>(c));
  EXPECT_EQ(std::string(parallel.printed.begin(), parallel.printed.end()), "%!PS");
  EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(ParallelOutput, EachFailingStatusWaits30SecondsThenShowsItsAlert) {
  struct Case {
    std::uint8_t status;
    const char* alert;
  };
  for (const Case k : {Case{kIoError, "zero"}, Case{kNoAck, "zero"}, Case{kOffline, "one"},
                       Case{kNoPaper, "two"}}) {
    SCOPED_TRACE(int{k.status});
    fresh_load();
    set_driver_directory(2, "");
    state.port_type = kPortParallel;
    alerts.shown.clear();
    parallel.steady = k.status;
    parallel.clock_step = 1;
    clock.now = 10;
    int elapsed_at_alert = -1;
    const int first_failure_second = 11;  // the first request moves the clock to 11
    alerts.on_show = [&](const SimAlerts::Shown&) {
      elapsed_at_alert = (clock.now - first_failure_second + 60) % 60;
    };
    out_byte('x');
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].text, k.alert);
    EXPECT_EQ(elapsed_at_alert, 30);
    EXPECT_NE(state.output_suppressed, 0) << "answer 1 gives up";
  }
}

// A port that is not there is no printer that is slow to answer: the open
// fails at once with the alert that the output cannot be opened, without
// asking the printer or reading the clock.
TEST_F(ParallelOutput, APortThatIsNotThereFailsTheOpenAtOnce) {
  files.add_file("C:\\PRTRERR.STR", "~1zero~1one~1two~3~4~5~6~7~1cannot open~9~10~");
  parallel.present = false;
  channel_open();
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_EQ(alerts.shown[0].text, "cannot open");
  EXPECT_NE(state.output_suppressed, 0);
  EXPECT_EQ(parallel.status_calls, 0);
  EXPECT_EQ(clock.readings, 0);
  out_byte('x');
  EXPECT_TRUE(parallel.printed.empty());
}

TEST_F(ParallelOutput, WaitIsMeasuredModulo60) {
  parallel.steady = kOffline;
  int status_calls_at_alert = 0;
  alerts.on_show = [&](const SimAlerts::Shown&) { status_calls_at_alert = parallel.print_calls; };
  // The clock starts at 58 with the first failure; each request moves it on.
  parallel.clock_step = 1;
  clock.now = 57;
  out_byte('x');
  // First failure at 58 starts the clock; the alert comes at 58 + 30 = 28.
  EXPECT_EQ(state.wait_start_second, 58);
  EXPECT_EQ(status_calls_at_alert, 31);
}

TEST_F(ParallelOutput, RetryStartsAFreshAllowanceAtTheNextFailure) {
  parallel.steady = kNoPaper;
  parallel.clock_step = 1;
  alerts.answers = {2, 2, 1};
  std::vector<int> calls_at_alert;
  alerts.on_show = [&](const SimAlerts::Shown&) { calls_at_alert.push_back(parallel.print_calls); };
  out_byte('x');
  ASSERT_EQ(calls_at_alert.size(), 3u);
  // Each allowance: one call starts the clock, 30 more calls pass 30 seconds.
  EXPECT_EQ(calls_at_alert[0], 31);
  EXPECT_EQ(calls_at_alert[1] - calls_at_alert[0], 31);
  EXPECT_EQ(calls_at_alert[2] - calls_at_alert[1], 31);
  EXPECT_NE(state.output_suppressed, 0);
  EXPECT_TRUE(parallel.printed.empty()) << "the byte is lost";
  out_byte('y');
  EXPECT_EQ(alerts.shown.size(), 3u) << "the rest is dropped without alerts";
}

TEST_F(ParallelOutput, RetriedByteGoesOutWhenThePrinterRecovers) {
  parallel.clock_step = 1;
  parallel.script.assign(40, kOffline);
  alerts.answers = {2};
  out_byte('x');
  EXPECT_EQ(alerts.shown.size(), 1u);
  EXPECT_EQ(parallel.printed, (std::vector<std::uint8_t>{'x'}));
  EXPECT_EQ(state.output_suppressed, 0);
}

// A run of bytes goes out byte by byte; once the user gives up, the rest
// of the run never reaches the printer.
TEST_F(ParallelOutput, AGivenUpRunSendsNothingMore) {
  channel_open();
  const std::string run = "%!PS-Adobe";
  out_bytes(reinterpret_cast<const std::uint8_t*>(run.data()), 4);
  EXPECT_EQ(std::string(parallel.printed.begin(), parallel.printed.end()), "%!PS");
  parallel.steady = kOffline;
  parallel.clock_step = 1;
  out_bytes(reinterpret_cast<const std::uint8_t*>(run.data()) + 4, run.size() - 4);
  EXPECT_EQ(alerts.shown.size(), 1u);
  EXPECT_NE(state.output_suppressed, 0);
  const int calls = parallel.print_calls;
  out_bytes(reinterpret_cast<const std::uint8_t*>(run.data()), run.size());
  EXPECT_EQ(parallel.print_calls, calls);
  EXPECT_EQ(std::string(parallel.printed.begin(), parallel.printed.end()), "%!PS");
}

TEST_F(ParallelOutput, EveryByteGetsItsOwnAllowance) {
  parallel.clock_step = 1;
  // 20 seconds of trouble for each of two bytes: neither reaches 30 seconds.
  for (int i = 0; i < 2; ++i) {
    parallel.script.insert(parallel.script.end(), 21, kOffline);
    parallel.script.push_back(kReady);
  }
  out_byte('a');
  out_byte('b');
  EXPECT_TRUE(alerts.shown.empty());
  EXPECT_EQ(parallel.printed, (std::vector<std::uint8_t>{'a', 'b'}));
}

TEST_F(ParallelOutput, TimeOutOfAReadyPrinterIsRetriedWithoutAlert) {
  parallel.clock_step = 5;  // minutes pass, but this status never alerts
  parallel.script.assign(500, kBusyOnly);
  out_byte('x');
  EXPECT_TRUE(alerts.shown.empty());
  EXPECT_EQ(parallel.printed, (std::vector<std::uint8_t>{'x'}));
}

TEST_F(ParallelOutput, OpenWaitsForThePrinter) {
  parallel.clock_step = 1;
  parallel.script.assign(10, kNoPaper);
  channel_open();
  EXPECT_EQ(state.output_suppressed, 0);
  EXPECT_EQ(parallel.status_calls, 11);
  EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(ParallelOutput, OpenGivesUpWhenTheUserDoes) {
  parallel.clock_step = 1;
  parallel.steady = kOffline;
  channel_open();
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_EQ(alerts.shown[0].text, "one");
  EXPECT_NE(state.output_suppressed, 0);
  EXPECT_EQ(parallel.print_calls, 0);
}

// The waits poll the printer; between two polls they let the processor go,
// so a printer that is not there does not cost a processor for 30 seconds.
TEST_F(ParallelOutput, WaitsPauseBetweenTheirTries) {
  parallel.clock_step = 1;
  parallel.steady = kIoError;
  channel_open();
  EXPECT_EQ(clock.idles, parallel.status_calls - 1) << "a pause after every failed try";
  fresh_load();
  state.port_type = kPortParallel;
  clock.idles = 0;
  parallel.steady = kReady;
  channel_open();
  parallel.script = {kNoPaper, kNoPaper};
  out_byte('x');
  EXPECT_EQ(clock.idles, 2);
}

// The user's interrupt ends the wait for a printer at once, at the open and
// for a byte, whatever the printer's status: no alert, the output off.
TEST_F(ParallelOutput, AnInterruptEndsTheWaitWithoutAnAlert) {
  for (const bool at_open : {true, false}) {
    SCOPED_TRACE(at_open ? "open" : "byte");
    fresh_load();
    set_driver_directory(2, "");
    state.port_type = kPortParallel;
    parallel.steady = kOffline;
    parallel.clock_step = 1;  // without the interrupt: the alert after 30 seconds
    parallel.print_calls = 0;
    interrupts.asks = 0;
    interrupts.after_asks = 5;
    if (at_open) {
      channel_open();
    } else {
      out_byte('x');
    }
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_NE(state.output_suppressed, 0);
    EXPECT_EQ(interrupts.asks, 6);
    out_byte('y');
    EXPECT_EQ(interrupts.asks, 6) << "the output is off: no wait, no question";
  }
}

TEST_F(ParallelOutput, RequestsGoToThePortNumber) {
  struct PortRecorder final : ParallelBios {
    std::vector<std::uint8_t> ports;
    std::uint8_t print(std::uint8_t port, std::uint8_t) override {
      ports.push_back(port);
      return kReady;
    }
    std::uint8_t status(std::uint8_t port) override {
      ports.push_back(port);
      return kReady;
    }
    bool installed(std::uint8_t port) override {
      ports.push_back(port);
      return true;
    }
  } recorder;
  install_platform({&files, &memory, &clock, &serial, &recorder, &alerts});
  state.port_number = 2;
  channel_open();
  out_byte('x');
  EXPECT_EQ(recorder.ports, (std::vector<std::uint8_t>{2, 2, 2}));
  install_platform({&files, &memory, &clock, &serial, &parallel, &alerts});
}

// A printer that runs out of paper in the middle of a page, with the shipped
// error strings: the driver waits its 30 seconds, shows the out-of-paper
// alert and, when the user answers Retry after loading paper, the printer
// gets the whole document; when the user cancels, it keeps the part it had
// and the rest of the document is dropped.
class PrinterOutOfPaper : public DocumentTest {
 protected:
  PrinterOutOfPaper() {
    std::ifstream in(PSDRV_SOURCE_DRIVER_DIR "/PRTRERR.STR", std::ios::binary);
    error_strings.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    files.add_file("C:\\DRIVER\\PRTRERR.STR", error_strings);
    parallel.clock = &clock;
    parallel.clock_step = 1;
  }

  // A document of two pages on the port given by the open's word 11; at
  // the middle of the first page the hook runs.
  void print(std::int16_t port_word, const std::function<void()>& mid_page) {
    std::vector<std::int16_t> open = open_words();
    open[11] = port_word;
    if (port_word != 0) open.resize(13, 0);  // int_in[12]: the port number, LPT1
    open_workstation(open);
    call_with_points(6, {}, {100, 100, 2000, 3000, 2400, 100});
    call_with_points(8, {'P', 'a', 'g', 'e', ' ', '1'}, {300, 300});
    mid_page();
    call_with_points(11, {}, {1000, 1000, 0, 0, 300, 0}, 4);
    call(4);
    call(5, {}, 20);
    call_with_points(9, {}, {100, 100, 500, 100, 300, 400});
    call(4);
    call(2);
  }

  std::string error_strings;
};

TEST_F(PrinterOutOfPaper, ARetryAfterNewPaperDeliversTheWholeDocument) {
  print(0, [] {});
  const std::string expected = files.contents(kDocumentFile);
  ASSERT_GT(expected.size(), 1000u);

  fresh_load();
  set_driver_directory(2, "\\DRIVER");
  std::size_t printed_at_alert = 0;
  alerts.on_show = [&](const SimAlerts::Shown&) {
    printed_at_alert = parallel.printed.size();
    parallel.steady = kReady;  // paper loaded
  };
  alerts.answers = {kAnswerRetry};
  print(0x0002, [&] { parallel.steady = kNoPaper; });

  ASSERT_EQ(alerts.shown.size(), 1u);
  const std::optional<std::string> entry = error_entry(error_strings, kAlertOutOfPaper);
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(alerts.shown[0].text, entry->substr(1));
  EXPECT_NE(alerts.shown[0].text.find("out of paper"), std::string::npos);
  EXPECT_EQ(alerts.shown[0].default_button, (*entry)[0] - '0');
  EXPECT_GT(printed_at_alert, 0u);
  EXPECT_LT(printed_at_alert, expected.size()) << "the paper ran out in the middle";
  EXPECT_EQ(state.output_suppressed, 0);
  EXPECT_EQ(std::string(parallel.printed.begin(), parallel.printed.end()), expected) << "every byte, once";
}

TEST_F(PrinterOutOfPaper, CancelKeepsWhatThePrinterHadAndDropsTheRest) {
  print(0, [] {});
  const std::string expected = files.contents(kDocumentFile);

  fresh_load();
  set_driver_directory(2, "\\DRIVER");
  std::size_t printed_at_failure = 0;
  alerts.answers = {1};
  print(0x0002, [&] {
    printed_at_failure = parallel.printed.size();
    parallel.steady = kNoPaper;
  });

  ASSERT_EQ(alerts.shown.size(), 1u) << "one alert; the rest is dropped without more";
  EXPECT_EQ(alerts.shown[0].text, error_entry(error_strings, kAlertOutOfPaper)->substr(1));
  EXPECT_NE(state.output_suppressed, 0);
  EXPECT_EQ(std::string(parallel.printed.begin(), parallel.printed.end()), expected.substr(0, printed_at_failure));
}

}  // namespace
}  // namespace psdrv::test
