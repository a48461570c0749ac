// Port type 3: the resident PostScript interpreter, reached through the
// interpreter service (software interrupt 7Fh).
//
// The document reaches the interpreter in blocks of exactly 1024 bytes, the
// last one shorter, and never with the byte 04h in it: the end of the job is
// the interpreter's own mark, an empty block with DX = 1, sent twice at
// close. Before every block the driver waits until the interpreter is ready
// and reads the messages it has waiting (a group 8103h ... 8104h at once), so
// that nothing stays queued on its side. An error the interpreter reports
// ends the job for the driver: an alert, output switched off, the buffered
// bytes given up. None of the waits has a time limit; the interpreter
// decides how long a job may take. The user's interrupt ends every wait:
// the output is switched off without an alert.
#include <cstring>

#include "core/driver_state.h"
#include "output/alerts.h"
#include "output/out_byte.h"
#include "output/port_ops.h"
#include "output/wait_interrupt.h"
#include "platform/platform.h"

namespace psdrv {
namespace {

static_assert(kMsgBufferSize >= kInterpreterMessageSize, "an interpreter message fits msg_buffer");

// The end-of-job byte that close workstation may write: the interpreter has
// a mark of its own, so the byte would only reach it as data.
constexpr std::uint8_t kEndOfJobByte = 0x04;

// The steps of interp_flush.
enum class FlushStep {
  kWait,             // status requests until ready, then by its bits
  kMessages,         // read a message (and the rest of its group)
  kSend,             // send the buffer, again while it is not taken
  kDone,             // the block was taken
  kRetryable,        // alert 5: retry or give up
  kProcessingError,  // the built-in processing-error alert
  kFatalError,       // the built-in fatal-error alert
  kGiveUp,           // output off, the buffered bytes given up
};

InterpreterService& interpreter() { return *platform().interpreter; }

bool has(std::uint8_t status, std::uint8_t bits) { return (status & bits) == bits; }

// The error bits after a status or a message request, in the order they are
// tested; false when the status reports none.
bool error_step(std::uint8_t status, FlushStep& next) {
  if (has(status, kInterpProcessingError)) {
    next = FlushStep::kProcessingError;
  } else if (has(status, kInterpFatalError)) {
    next = FlushStep::kFatalError;
  } else if (has(status, kInterpRetryableError)) {
    next = FlushStep::kRetryable;
  } else {
    return false;
  }
  return true;
}

FlushStep after_ready(std::uint8_t status) {
  FlushStep next = FlushStep::kSend;
  if (error_step(status, next)) return next;
  return has(status, kInterpMessageWaiting) ? FlushStep::kMessages : FlushStep::kSend;
}

FlushStep after_message(std::uint8_t status) {
  FlushStep next = FlushStep::kWait;
  if (error_step(status, next)) return next;
  if (!has(status, kInterpAgain)) return FlushStep::kWait;
  return has(status, kInterpMessageWaiting) ? FlushStep::kMessages : FlushStep::kSend;
}

// After a send only bit 4 together with bit 1 is a processing error; bit 4
// alone, like bit 2, means the block was taken.
FlushStep after_send(std::uint8_t status) {
  if (has(status, kInterpAgain)) return FlushStep::kSend;
  if (has(status, kInterpFatalError)) return FlushStep::kFatalError;
  if (has(status, kInterpProcessingError | kInterpMessageWaiting)) {
    return FlushStep::kProcessingError;
  }
  return FlushStep::kDone;
}

// The status once the interpreter is ready; false when the user's
// interrupt ended the wait first.
bool wait_ready(std::uint8_t& status) {
  InterpreterReply reply = interpreter().status();
  while (!has(reply.status, kInterpReady)) {
    if (wait_interrupted()) return false;
    reply = interpreter().status();
  }
  status = reply.status;
  return true;
}

std::uint8_t read_one_message() {
  const InterpreterReply reply = interpreter().read_message(state.msg_buffer);
  return reply.code == kMessageGroupStart ? interp_drain() : reply.status;
}

// After a message: the next step, unless the user's interrupt ended the
// wait for the group's end.
FlushStep after_messages() {
  const std::uint8_t status = read_one_message();
  return wait_interrupted() && !has(status, kInterpReady) ? FlushStep::kGiveUp
                                                           : after_message(status);
}

// The buffer as one block; an empty one is the end-of-job mark.
std::uint8_t send_buffer() {
  const std::uint16_t end_of_job = state.out_count == 0 ? 1 : 0;
  return interpreter().send_block(state.out_buffer, state.out_count, end_of_job).status;
}

}  // namespace

void interp_open() {
  state.out_buffer = platform().memory->allocate(kOutBufferParagraphs);
  if (state.out_buffer == nullptr) {
    alert_error(kAlertNoMemory);
    raise_output_suppressed();
    return;
  }
  state.out_count = 0;
  // A null vector means nothing was ever loaded there; the carry, that what
  // is there does not answer.
  if (interpreter().vector_set() && !interpreter().status().carry) return;
  alert_show(1, kAlertTextInterpreterMissing);
  release_out_buffer();
  raise_output_suppressed();
}

void interp_put(const std::uint8_t* bytes, std::size_t count) {
  // Without an open channel (no open workstation yet) the bytes have nowhere to go.
  if (state.out_buffer == nullptr) return;
  // The runs between end-of-job bytes; after a failed flush the bytes in
  // hand are lost with the rest of the job.
  while (count > 0 && state.output_suppressed == 0) {
    const void* mark = std::memchr(bytes, kEndOfJobByte, count);
    const std::size_t run =
        mark != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(mark) - bytes) : count;
    append_to_out_buffer(bytes, run, interp_flush);
    if (run == count) return;
    bytes += run + 1;
    count -= run + 1;
  }
}

void interp_flush() {
  FlushStep step = FlushStep::kWait;
  for (;;) {
    switch (step) {
      case FlushStep::kWait: {
        std::uint8_t status = 0;
        step = wait_ready(status) ? after_ready(status) : FlushStep::kGiveUp;
        break;
      }
      case FlushStep::kMessages:
        step = after_messages();
        break;
      case FlushStep::kSend:
        step = after_send(send_buffer());
        // A block the interpreter will not take is a wait as well.
        if (step == FlushStep::kSend && wait_interrupted()) step = FlushStep::kGiveUp;
        break;
      case FlushStep::kDone:
        state.out_count = 0;
        return;
      case FlushStep::kRetryable:
        step = alert_error(kAlertInterpreterRetry) == kAnswerRetry ? FlushStep::kWait
                                                                   : FlushStep::kGiveUp;
        break;
      case FlushStep::kProcessingError:
        alert_show(1, kAlertTextProcessingError);
        step = FlushStep::kGiveUp;
        break;
      case FlushStep::kFatalError:
        alert_show(1, kAlertTextInterpreterFatal);
        step = FlushStep::kGiveUp;
        break;
      case FlushStep::kGiveUp:
        raise_output_suppressed();
        state.out_count = 0;
        return;
    }
  }
}

std::uint8_t interp_drain() {
  for (;;) {
    // The user's interrupt ends the wait for the group's end: a status
    // without the ready bit ends the flush.
    if (wait_interrupted()) return 0;
    while (!has(interpreter().status().status, kInterpMessageWaiting)) {
      if (wait_interrupted()) return 0;
    }
    const InterpreterReply reply = interpreter().read_message(state.msg_buffer);
    if (reply.code == kMessageGroupEnd) return reply.status;
  }
}

void interp_close() {
  // Only a channel that found its interpreter holds the buffer. The close
  // runs even after a failure: the interpreter still gets its end-of-job
  // marks, the first one in place of whatever was given up.
  if (state.out_buffer == nullptr) return;
  interp_flush();
  interp_flush();
  release_out_buffer();
}

}  // namespace psdrv
