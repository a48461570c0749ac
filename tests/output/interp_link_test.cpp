// Port type 3 against the scripted interpreter: finding it at open, the
// blocks it is sent, and every path of the flush through status, messages
// and sends.
#include <string>
#include <vector>

#include "output/alerts.h"
#include "output/out_byte.h"
#include "output/port_ops.h"
#include "platform/sim/sim_interpreter.h"
#include "support/driver_fixture.h"

namespace psdrv::test {
namespace {

// Short names for the bits of a reply, to be combined in the tables below. The case names there
// count them by number: again is bit 0, message waiting bit 1, retryable bit 2, fatal bit 3 and
// processing bit 4.
constexpr std::uint8_t R = kInterpReady;
constexpr std::uint8_t kAgain = kInterpAgain;
constexpr std::uint8_t kWaiting = kInterpMessageWaiting;
constexpr std::uint8_t kRetryable = kInterpRetryableError;
constexpr std::uint8_t kFatal = kInterpFatalError;
constexpr std::uint8_t kProcessing = kInterpProcessingError;

// The texts of the alerts as the error string file below and the driver
// give them.
const std::string kRetryText = "retry";
const std::string kNoMemoryText = "no memory";
const std::string kProcessingText = kAlertTextProcessingError;
const std::string kFatalText = kAlertTextInterpreterFatal;
const std::string kMissingText = kAlertTextInterpreterMissing;

// Each test drives the link through the driver's own output calls and reads the result from the
// simulator's log of requests, the blocks it received and the alerts shown.
class InterpLink : public DriverTest {
 protected:
  InterpLink() {
    set_driver_directory(2, "");
    // Entries are separated by ~ and counted from 0, and the digit before a text is the alert's
    // default button. So "1port" is entry 0, "1retry" entry 5 and "1no memory" entry 10; dropping
    // one of the bare 1 entries would move the texts after it to other alerts.
    files.add_file("C:\\PRTRERR.STR", "~1port~1~1~1~1~1retry~1~1~1~1~1no memory~");
    install_platform({&files, &memory, &clock, &serial, &parallel, &alerts, &interp, &interrupts});
    state.port_type = kPortInterpreter;
  }
  ~InterpLink() override {
    // The channel a case left open is closed while its interpreter lives.
    fresh_load();
    // Runs after each test of the fixture. reset() replaces the simulator together with this flag,
    // so a table that needs the check for every case makes it inside its loop.
    EXPECT_FALSE(interp.stalled) << "the link kept asking for ever";
  }

  // A fresh driver and interpreter, for the next case of a table.
  void reset() {
    // Must come first: it closes a channel the previous case left open, which still needs the old
    // interpreter and may add to the logs cleared below. The directory and port type are set again
    // after it because they belong to the state of a loaded driver.
    fresh_load();
    state.driver_dir = directory_block.data();
    state.port_type = kPortInterpreter;
    alerts.shown.clear();
    // Assigned in place, so the address handed to install_platform stays good.
    interp = SimInterpreter();
  }
  void put(const std::string& bytes) {
    // Goes through out_byte one byte at a time; the tests of whole runs call out_bytes themselves.
    for (char c : bytes) out_byte(static_cast<std::uint8_t>(c));
  }
  void put(std::size_t n, char c) { put(std::string(n, c)); }
  // Opens the channel; the requests of the open are forgotten.
  void open() {
    channel_open();
    // A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(state.output_suppressed, 0);
    interp.requests.clear();
  }
  std::vector<std::string> alert_texts() const {
    std::vector<std::string> texts;
    for (const SimAlerts::Shown& shown : alerts.shown) texts.push_back(shown.text);
    return texts;
  }
  static std::string text_of(const SimInterpreter::Block& block) {
    return std::string(block.data.begin(), block.data.end());
  }

  SimInterpreter interp;
};

TEST_F(InterpLink, OpenFindsTheInterpreterByItsVectorAndAStatusRequest) {
  channel_open();
  EXPECT_EQ(interp.requests, "VS");
  EXPECT_EQ(state.output_suppressed, 0);
  EXPECT_TRUE(alerts.shown.empty());
  EXPECT_NE(state.out_buffer, nullptr);
  EXPECT_EQ(state.out_count, 0);
  // The one block still held is the output buffer, which the close gives back.
  EXPECT_EQ(memory.outstanding(), 1);
}

TEST_F(InterpLink, InterpreterNotInstalled) {
  const struct {
    const char* what;
    bool vector;
    bool carry;
    const char* requests;
  } cases[] = {
      {"null vector: no request is made", false, false, "V"},
      {"status returns with the carry set", true, true, "VS"},
  };
  for (const auto& c : cases) {
    reset();
    // The vector is looked up before anything is asked of it: a null one ends the open after V,
    // while the carry can only come back from the status request, hence VS.
    interp.vector = c.vector;
    interp.carry = c.carry;
    channel_open();
    EXPECT_EQ(interp.requests, c.requests) << c.what;
    ASSERT_EQ(alerts.shown.size(), 1u) << c.what;
    EXPECT_EQ(alerts.shown[0].text, kMissingText) << c.what;
    EXPECT_EQ(alerts.shown[0].default_button, 1) << c.what;
    EXPECT_NE(state.output_suppressed, 0) << c.what;
    EXPECT_EQ(state.out_buffer, nullptr) << c.what;
    EXPECT_EQ(memory.outstanding(), 0) << c.what << ": the buffer is released";
    // The close of a channel that never found its interpreter asks nothing.
    channel_close();
    EXPECT_EQ(interp.requests, c.requests) << c.what;
  }
}

TEST_F(InterpLink, OpenWithoutMemoryShowsAlertTen) {
  memory.refuse = true;
  channel_open();
  EXPECT_EQ(alert_texts(), std::vector<std::string>{kNoMemoryText});
  EXPECT_NE(state.output_suppressed, 0);
  // The log is empty because the buffer is obtained before the vector is looked up, so an open
  // without memory ends before it touches the interpreter.
  EXPECT_EQ(interp.requests, "");
}

TEST_F(InterpLink, EndOfJobByteNeverReachesTheInterpreter) {
  open();
  put("%%EOF\r\n\x04");
  // The literal is split because a hex escape takes every hex digit that follows: "\x04b" would be
  // the single byte 0x4B instead of 0x04 and a b.
  put("a\x04" "b");
  channel_close();
  ASSERT_EQ(interp.blocks.size(), 2u);
  EXPECT_EQ(text_of(interp.blocks[0]), "%%EOF\r\nab");
  EXPECT_EQ(interp.blocks[0].end_of_job, 0);
}

TEST_F(InterpLink, EndOfJobBytesAreTakenOutOfRunsOfBytes) {
  open();
  std::string run;
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    // Mixes single marks, at every seventh byte, with groups of three in a row at 0, 500, 1000 and
    // so on, the first of them at the very start of the run. Of the 3000 bytes 444 are marks,
    // which leaves 2556 to be received.
    const char c = i % 7 == 0 || i % 500 < 3 ? '\x04' : static_cast<char>('a' + i % 26);
    run += c;
    if (c != '\x04') expected += c;
  }
  out_bytes(reinterpret_cast<const std::uint8_t*>(run.data()), run.size());
  const std::string only_marks(10, '\x04');
  out_bytes(reinterpret_cast<const std::uint8_t*>(only_marks.data()), only_marks.size());
  channel_close();
  std::string received;
  // The last two blocks are the rest of the data and the empty end-of-job block; those before them
  // must be full. Here 2556 bytes make two blocks of 1024, then a rest of 508.
  for (std::size_t i = 0; i + 2 < interp.blocks.size(); ++i) {
    EXPECT_EQ(interp.blocks[i].data.size(), 1024u) << i;
    received += text_of(interp.blocks[i]);
  }
  received += text_of(interp.blocks[interp.blocks.size() - 2]);
  EXPECT_EQ(received, expected);
}

TEST_F(InterpLink, The1025thByteSendsExactly1024) {
  open();
  put(1024, 'x');
  EXPECT_TRUE(interp.blocks.empty()) << "the 1024th byte stays in the buffer";
  // A byte that finds the buffer full sends it first and is then stored at index 0, so a send
  // always happens one byte late.
  put("y");
  ASSERT_EQ(interp.blocks.size(), 1u);
  EXPECT_EQ(interp.blocks[0].data.size(), 1024u);
  EXPECT_EQ(text_of(interp.blocks[0]), std::string(1024, 'x'));
  EXPECT_EQ(interp.blocks[0].end_of_job, 0);
  EXPECT_EQ(state.out_count, 1);
  EXPECT_EQ(state.out_buffer[0], 'y');
}

TEST_F(InterpLink, CloseSendsTheRestThenTheEndOfJobMark) {
  open();
  put("rest");
  channel_close();
  // The close flushes twice, and each flush waits for a ready status (S) before its send (B). The
  // first carries what is buffered, the second is empty and marks the end of the job.
  EXPECT_EQ(interp.requests, "SBSB");
  ASSERT_EQ(interp.blocks.size(), 2u);
  EXPECT_EQ(text_of(interp.blocks[0]), "rest");
  EXPECT_EQ(interp.blocks[0].end_of_job, 0);
  EXPECT_TRUE(interp.blocks[1].data.empty());
  EXPECT_EQ(interp.blocks[1].end_of_job, 1);
  EXPECT_EQ(state.out_buffer, nullptr);
  EXPECT_EQ(memory.outstanding(), 0);
}

TEST_F(InterpLink, CloseWithAnEmptyBufferSendsTwoEmptyBlocksWithDx1) {
  open();
  channel_close();
  EXPECT_EQ(interp.requests, "SBSB");
  ASSERT_EQ(interp.blocks.size(), 2u);
  for (const SimInterpreter::Block& block : interp.blocks) {
    EXPECT_TRUE(block.data.empty());
    // The mark goes with an empty block, whichever flush sends it. With nothing buffered the first
    // flush of the close is already empty, so both blocks carry it.
    EXPECT_EQ(block.end_of_job, 1);
  }
  EXPECT_EQ(memory.outstanding(), 0);
}

TEST_F(InterpLink, CloseRunsAfterAFailureAndTheRestOfTheJobIsDropped) {
  open();
  put(1024, 'x');
  // Only the first send gets this reply; once the list is used up the simulator returns to its
  // steady reply, so the sends of the close succeed.
  interp.send_replies = {R | kProcessing | kWaiting};
  put("y");  // sends the full buffer, which fails
  EXPECT_EQ(alert_texts(), std::vector<std::string>{kProcessingText});
  EXPECT_NE(state.output_suppressed, 0);
  EXPECT_EQ(state.out_count, 0) << "the buffered bytes are given up";
  put("more of the job");
  channel_close();
  EXPECT_EQ(alerts.shown.size(), 1u) << "no further alert";
  ASSERT_EQ(interp.blocks.size(), 3u);
  EXPECT_EQ(interp.blocks[0].data.size(), 1024u);
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_TRUE(interp.blocks[i].data.empty()) << "neither the byte in hand nor the rest";
    EXPECT_EQ(interp.blocks[i].end_of_job, 1);
  }
  // One pair for the send that failed and two for the close, which still tells the interpreter
  // that the job is over although the output is suppressed.
  EXPECT_EQ(interp.requests, "SB" "SB" "SB");
  EXPECT_EQ(memory.outstanding(), 0);
}

// A run of bytes whose first part fills the buffer and fails to be sent:
// the bytes after an end-of-job byte in the same run are lost with the
// rest of the job, and never reach the interpreter at the close.
TEST_F(InterpLink, AFailureInARunDropsItsPartsAfterAnEndOfJobByte) {
  open();
  interp.send_replies = {R | kFatal};
  // 1024 bytes fill the buffer and the 1025th sends it, so the failure falls inside the first part
  // of the run, before either end-of-job byte. The two later parts must then find the output
  // suppressed; otherwise "late" would be buffered and go out at the close.
  const std::string run = std::string(1025, 'x') + "\x04" + "late" + "\x04" + "later";
  out_bytes(reinterpret_cast<const std::uint8_t*>(run.data()), run.size());
  EXPECT_EQ(alert_texts(), std::vector<std::string>{kFatalText});
  EXPECT_EQ(state.out_count, 0);
  channel_close();
  ASSERT_EQ(interp.blocks.size(), 3u);
  EXPECT_TRUE(interp.blocks[1].data.empty()) << text_of(interp.blocks[1]);
  EXPECT_TRUE(interp.blocks[2].data.empty());
}

// The lists are replies used up one per request, and an empty list leaves the steady reply, which
// is ready and without error.
struct FlushCase {
  const char* what;
  std::deque<std::uint8_t> statuses;
  // Each pair is the message word and the status that comes back with it.
  std::deque<SimInterpreter::Message> messages;
  std::deque<std::uint8_t> send_replies;
  // The user's answer to each alert: 1 gives up, 2 tries again.
  std::deque<std::int16_t> answers;
  const char* requests;  // V vector, S status, M message, B send
  std::vector<std::string> alerts;
  bool suppressed;
};

TEST_F(InterpLink, FlushWalksStatusMessagesAndSends) {
  // After a message, bit 0 set lets the link act on that status at once, while bit 0 clear makes
  // it ask again. In the drained group the start comes with bit 0 clear (SM), a plain ready status
  // inside the group sends nothing (S), the next two messages each need a status (SM, SM), and the
  // end with bit 0 set goes straight to B: SMSSMSMB. Which error bit wins depends on the place:
  // processing beats fatal at the wait, fatal beats processing after a send.
  const FlushCase cases[] = {
      // Waiting for ready.
      {"polls the status until ready", {0, 0, R}, {}, {}, {}, "SSSB", {}, false},
      {"error bits without ready are still waiting", {kProcessing, kFatal, R}, {}, {}, {},
       "SSSB", {}, false},
      // Messages.
      {"a message then the send", {R | kWaiting}, {{0x1234, R | kAgain}}, {}, {}, "SMB", {},
       false},
      {"after a message with bit 0 clear, status again", {R | kWaiting, R}, {{0x1234, R}}, {},
       {}, "SMSB", {}, false},
      {"bit 0 with bit 1: another message", {R | kWaiting},
       {{1, R | kAgain | kWaiting}, {2, R | kAgain}}, {}, {}, "SMMB", {}, false},
      {"a group is drained to its end",
       {R | kWaiting, R, R | kWaiting, R | kWaiting},
       {{kMessageGroupStart, R}, {0x0007, R}, {kMessageGroupEnd, R | kAgain}}, {}, {},
       "SMSSMSMB", {}, false},
      // Sends.
      {"bit 0 after a send: the same block again", {}, {}, {R | kAgain, R | kAgain, R}, {},
       "SBBB", {}, false},
      {"bit 4 with bit 1 after a send", {}, {}, {R | kProcessing | kWaiting}, {}, "SB",
       {kProcessingText}, true},
      {"bit 4 alone after a send: taken", {}, {}, {R | kProcessing}, {}, "SB", {}, false},
      {"bit 2 after a send: taken", {}, {}, {R | kRetryable}, {}, "SB", {}, false},
      {"bit 3 after a send", {}, {}, {R | kFatal}, {}, "SB", {kFatalText}, true},
      {"bit 3 beats bit 4 after a send", {}, {}, {R | kFatal | kProcessing | kWaiting}, {}, "SB",
       {kFatalText}, true},
      {"bit 0 beats bit 3 after a send: the block again", {}, {}, {R | kAgain | kFatal, R}, {},
       "SBB", {}, false},
      // Errors at the wait.
      {"bit 4 at the wait", {R | kProcessing}, {}, {}, {}, "S", {kProcessingText}, true},
      {"bit 3 at the wait", {R | kFatal}, {}, {}, {}, "S", {kFatalText}, true},
      {"bit 4 beats bit 3 at the wait", {R | kProcessing | kFatal}, {}, {}, {}, "S",
       {kProcessingText}, true},
      {"bit 2 at the wait, given up", {R | kRetryable}, {}, {}, {1}, "S", {kRetryText}, true},
      {"bit 2 at the wait, retried", {R | kRetryable, R}, {}, {}, {2}, "SSB", {kRetryText},
       false},
      {"bit 2 at the wait beats bit 1", {R | kRetryable | kWaiting}, {}, {}, {1}, "S",
       {kRetryText}, true},
      // Errors after a message.
      {"bit 4 after a message", {R | kWaiting}, {{1, R | kProcessing}}, {}, {}, "SM",
       {kProcessingText}, true},
      {"bit 3 after a message", {R | kWaiting}, {{1, R | kFatal}}, {}, {}, "SM", {kFatalText},
       true},
      {"bit 2 after a message, given up", {R | kWaiting}, {{1, R | kRetryable}}, {}, {1}, "SM",
       {kRetryText}, true},
      {"bit 2 after a message, retried", {R | kWaiting, R}, {{1, R | kRetryable}}, {}, {2},
       "SMSB", {kRetryText}, false},
      {"only the last message of a group is looked at", {R | kWaiting, R | kWaiting, R | kWaiting},
       {{kMessageGroupStart, R}, {1, R | kFatal}, {kMessageGroupEnd, R | kAgain}}, {}, {},
       "SMSMSMB", {}, false},
      {"bit 3 after a drained group", {R | kWaiting, R | kWaiting},
       {{kMessageGroupStart, R}, {kMessageGroupEnd, R | kFatal}}, {}, {}, "SMSM", {kFatalText},
       true},
  };
  for (const FlushCase& c : cases) {
    reset();
    open();
    put("block");
    // The replies are set only after the open, whose own status request would otherwise use up the
    // first of them.
    interp.statuses = c.statuses;
    interp.messages = c.messages;
    interp.send_replies = c.send_replies;
    alerts.answers = c.answers;

    interp_flush();
    EXPECT_EQ(interp.requests, c.requests) << c.what;
    EXPECT_EQ(alert_texts(), c.alerts) << c.what;
    EXPECT_EQ(state.output_suppressed != 0, c.suppressed) << c.what;
    // Zero either way: the block was taken, or it was given up with the output suppressed.
    EXPECT_EQ(state.out_count, 0) << c.what;
    for (const SimInterpreter::Block& block : interp.blocks) {
      EXPECT_EQ(text_of(block), "block") << c.what << ": every send is the same block";
      EXPECT_EQ(block.end_of_job, 0) << c.what;
    }
    for (const SimAlerts::Shown& shown : alerts.shown) {
      EXPECT_EQ(shown.default_button, 1) << c.what;
    }
  }
}

// The waits of the link end at the user's interrupt, without an alert: an
// interpreter that is never ready, a group that never closes, a block that
// is never taken.
TEST_F(InterpLink, AnInterruptEndsEveryWaitWithoutAnAlert) {
  struct Case {
    const char* what;
    // A steady reply is given again and again, so without the interrupt each of these waits would
    // have no end.
    std::uint8_t steady_status;
    SimInterpreter::Message steady_message;
    std::uint8_t steady_send;
  };
  const Case cases[] = {
      {"never ready", 0, {}, R},
      {"a group that never closes", R | kWaiting, {kMessageGroupStart, R | kAgain}, R},
      {"a block never taken", R, {}, R | kAgain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    open();
    put("block");
    interp.steady_status = c.steady_status;
    interp.steady_message = c.steady_message;
    interp.steady_send = c.steady_send;
    // Counted afresh for each case: ten questions are answered no, and the next one reports the
    // interrupt.
    interrupts.asks = 0;
    interrupts.after_asks = 10;
    interp_flush();
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_NE(state.output_suppressed, 0);
    EXPECT_EQ(state.out_count, 0);
    EXPECT_FALSE(interp.stalled);
    // The close of the fixture finds an interpreter that answers.
    interp.steady_status = R;
    interp.steady_message = {};
    interp.steady_send = R;
    // Turns the interrupt off, so that it cannot cut short the close made by the next reset() or
    // by the destructor.
    interrupts.after_asks = -1;
  }
}

}  // namespace
}  // namespace psdrv::test
