// The resident interpreter on Ghostscript's library.
//
// A job is the data between two end-of-job marks. It runs in a worker
// process of its own (psdrv-interpreter, see ghostscript_protocol.h), which
// holds the job's Ghostscript instance. The worker is started when the
// job's first block arrives (so that an empty job makes nothing and leaves
// the output file alone) and ends at the job's end-of-job mark, when the
// device writes the output file the host chose. The blocks are handed to
// the worker as they come, without waiting for Ghostscript to run them: a
// resident interpreter works beside the driver, and the driver asks its
// status before every block. So the job runs while the driver makes the
// rest of the document, and the worker runs the blocks that have come in
// one call; what the worker answers (an error, a quit, Ghostscript's output)
// shows with the first status or send after it came, and the end-of-job
// mark waits for every answer. At most kMaxAhead bytes go unanswered: the
// backend waits for answers beyond that, so that an error's place is never
// far behind. Ghostscript's return codes become the status bits of the
// interrupt: 0 and "more input needed" are normal; "quit" ends the job early and the rest of its data is dropped; -1
// to -99 is a PostScript error (bit 4, reported with bit 1 and the error
// text as a message group); -100 and below is fatal (bit 3), and so is a
// worker that cannot start or dies. A job that has seen an error is ended
// at once. Everything Ghostscript writes, on its standard output or its
// standard error, becomes messages for the driver and text for the host:
// none of it reaches the process's own output.
//
// Each job's sheet is the page size of its document (document_sheet.h).
//
// The job reaches nothing of the host's but its output file: the document
// cannot choose another (the device's parameters are locked), and its
// temporary directory, the one place besides the output that Ghostscript's
// safe mode lets a document write, delete and rename files in, is a
// directory of the job's own, removed when the job ends.
//
// A job may keep the interpreter busy for at most the timeout, counted over
// the time the backend waits for the worker (for room in a full channel, or
// for the answers at the end of the job; the host's own time between two
// blocks does not count): then its worker is ended, and the job ends as a
// processing error (bit 4), with a message saying why; its output file
// holds what the device had written. The user's interrupt gives a busy job
// a moment to answer while the backend waits, then ends it the same way,
// and answers "send again" (bit 0) without an error, so that the driver's
// own wait ends at the interrupt without an alert.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/interpreter_service.h"
#include "platform/interrupt_service.h"
#include "platform/linux/ghostscript_protocol.h"

namespace psdrv {

class GhostscriptInterpreter final : public InterpreterService {
 public:
  // The text kept for the host between two take_text() calls; what comes
  // beyond it is counted and left out.
  static constexpr std::size_t kMaxHostText = 64 * 1024;
  // The messages of one group; a longer text keeps its first lines.
  static constexpr std::size_t kMaxGroupMessages = 64;
  // How long a busy job is given to answer once the user has interrupted.
  static constexpr int kInterruptGraceMilliseconds = 1000;

  // worker: the path of the psdrv-interpreter program; device: a Ghostscript
  // device (pdfwrite, pnggray, txtwrite ...); output_file: its OutputFile,
  // handed over as it is, so "%d" numbers the pages of raster devices.
  GhostscriptInterpreter(std::string worker, std::string device, std::string output_file);
  ~GhostscriptInterpreter() override;
  GhostscriptInterpreter(const GhostscriptInterpreter&) = delete;
  GhostscriptInterpreter& operator=(const GhostscriptInterpreter&) = delete;

  // The most a job may keep the interpreter busy, from the next job on; 0:
  // without limit.
  void set_timeout_seconds(int seconds) { timeout_ms_ = static_cast<long long>(seconds) * 1000; }
  // The user's interrupt, which ends a busy job; null: none comes.
  void set_interrupts(InterruptService* interrupts) { interrupts_ = interrupts; }

  bool vector_set() override { return true; }
  InterpreterReply status() override;
  InterpreterReply read_message(std::uint8_t* message) override;
  InterpreterReply send_block(const std::uint8_t* data, std::uint16_t count,
                              std::uint16_t end_of_job) override;

  // Ends a job that is still running as its end-of-job mark would, for a
  // host that stops before the driver has closed the channel.
  void end_job();

  // What Ghostscript wrote since the last call, as it wrote it.
  std::string take_text();

  // Where in the job's data the last error (a PostScript error, a fatal
  // one, the time limit) arose, for a host that traces it back to what
  // wrote those bytes: in a line (the worker hands Ghostscript its blocks a
  // line at a time, and records which one runs for a job ended from
  // outside: the time limit, a worker that went), somewhere in the blocks
  // the worker had not answered (when it left no record), or at the end of the job (an
  // error that the end of the data shows, such as an unclosed procedure).
  // Since the blocks go without waiting, the error may lie in blocks
  // before the last one; the backend hands over at most kMaxAhead bytes
  // that have not been answered, so it lies in the last kMaxAhead bytes
  // and the block of the call that showed it. Taken once; a job that fails
  // to start has none.
  struct ErrorPlace {
    enum class Kind { kLine, kBlock, kJobEnd } kind = Kind::kBlock;
    // kLine and kBlock: bytes from..to (not included) of the job's data,
    // counted from its first block's first byte over all its blocks.
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    // The job's bytes handed over when the error showed: the blocks handed
    // over since are not among them.
    std::uint64_t handed = 0;
  };
  std::optional<ErrorPlace> take_error_place();
  // How far before the end of what was handed over an error's bytes can
  // begin: the bytes not yet answered, and the block being handed over.
  static constexpr std::uint64_t kErrorReach =
      ghostscript_protocol::kMaxAhead + 2 * std::uint64_t{ghostscript_protocol::kMaxBlock};

  // True while a job holds a worker.
  bool job_running() const { return worker_pid_ >= 0; }
  // True when the worker has answered every block handed to it (or no job
  // runs).
  bool all_answered() const { return unanswered_ == 0; }
  // True once a job has been started: its output file may have been written.
  bool ran_a_job() const { return ran_a_job_; }
  const std::string& output_file() const { return output_file_; }

 private:
  enum class Job {
    kIdle,        // no worker: the next block starts a job
    kRunning,     // the worker takes the blocks
    kDiscarding,  // the job has ended early; its blocks are dropped until the mark
  };
  struct Message {
    std::uint16_t code = 0;
    std::uint8_t length = 0;
    std::array<std::uint8_t, kInterpreterMessageSize> bytes{};
  };
  // The worker's answer to a request.
  struct Answer {
    enum class Kind { kAnswered, kGone, kTimedOut, kInterrupted } kind = Kind::kGone;
    std::uint32_t answered = 0;  // how many requests
    int code = 0;
    int exit_code = 0;
    bool ended = false;
    std::uint64_t ran = 0;         // the worker's positions, its own requests counted
    std::uint64_t error_from = 0;  // the line where an error arose
    std::uint64_t error_to = 0;
  };

  // Starts a job in a fresh worker, on a sheet of the size the job's first
  // block tells, without waiting for Ghostscript to start: the status bits
  // of a start that failed (fatal, with the worker gone and a note saying
  // why), 0 when it runs. A start that fails later shows as fatal with its
  // answer.
  std::uint8_t start_job(const std::uint8_t* first, std::uint16_t count);
  // Hands a request to the worker without waiting for its answer; while
  // the channel is full, takes the answers that come, and ends a job that
  // stays busy beyond its time limit or after the user's interrupt. The
  // status bits of the answers taken; a job that ends meanwhile has the
  // rest of its request dropped.
  std::uint8_t post(char kind, const std::uint8_t* data, std::uint16_t count);
  // One look while the channel is full: an answer, the time limit, the
  // interrupt, or room.
  std::uint8_t wait_for_room(long long& interrupted_at);
  // The worker's next answer, read whole once it has begun to come; and
  // waited for, within the time limit and the user's interrupt.
  Answer read_answer();
  Answer await_answer();
  // Takes the answers that have come, without waiting.
  std::uint8_t take_answers_come();
  // The status bits of an answer; a job that ended (an error, a quit, the
  // end of the job, a worker that went) has its worker reaped.
  std::uint8_t take_answer(const Answer& answer);
  // Where an error that the answer ended the job with arose; ran_before is
  // where the blocks answered before it ended.
  ErrorPlace place_of(const Answer& answer, std::uint64_t ran_before) const;
  // Waits for answers while more than kMaxAhead bytes of blocks are
  // unanswered; the status bits of those taken.
  std::uint8_t wait_for_answers_behind();
  // Makes and maps the job's record of where its worker runs; its path,
  // empty when it cannot be had.
  std::string map_running_record();
  std::uint8_t end_running_job();
  // Ends the worker (when it still runs), reaps it and removes the job's
  // temporary directory.
  void stop_worker(bool kill_it);
  // A line of our own among Ghostscript's output.
  void note(const std::string& line);
  void append_output(const char* text, std::size_t length);
  // Makes the output since the last request into one message group.
  void queue_group();
  // Ready, and bit 1 while messages wait.
  std::uint8_t ready_bits() const;
  bool interrupted() const { return interrupts_ != nullptr && interrupts_->requested(); }

  std::string worker_;
  std::string device_;
  std::string output_file_;
  long long timeout_ms_ = 0;
  InterruptService* interrupts_ = nullptr;

  Job job_ = Job::kIdle;
  pid_t worker_pid_ = -1;
  int requests_fd_ = -1;
  int replies_fd_ = -1;
  std::string temp_dir_;
  std::vector<std::uint8_t> request_;  // a request as it goes, header and block
  std::uint32_t unanswered_ = 0;       // requests handed over, not yet answered
  bool starting_ = false;              // the worker has not answered its start yet
  bool start_failed_ = false;          // the job's instance did not start
  bool ending_ = false;                // the end request has gone
  std::uint64_t handed_ = 0;           // the job's bytes handed over
  std::uint64_t own_bytes_ = 0;        // our own requests ahead of the job's first block
  std::uint64_t ran_ = 0;              // where the blocks answered end, as the worker counts
  ghostscript_protocol::Running* running_ = nullptr;  // the worker's record, mapped
  std::optional<ghostscript_protocol::Running> last_running_;  // what it held when the worker went
  long long busy_ms_ = 0;  // the job's time spent waiting for the worker
  bool ran_a_job_ = false;
  std::string pending_;    // output not yet made into messages
  std::deque<Message> messages_;
  std::string host_text_;
  std::size_t host_text_dropped_ = 0;
  std::optional<ErrorPlace> error_place_;
};

}  // namespace psdrv
