// The resident interpreter on Ghostscript's library.
//
// A job is the data between two end-of-job marks. It runs in a Ghostscript
// instance of its own, made when its first block arrives (so that an empty
// job makes nothing and leaves the output file alone) and ended at its
// end-of-job mark, when the device writes the output file the host chose.
// Ghostscript's return codes become the status bits of the interrupt: 0 and
// "more input needed" are normal; "quit" ends the job early and the rest of
// its data is dropped; -1 to -99 is a PostScript error (bit 4, reported with
// bit 1 and the error text as a message group); -100 and below is fatal
// (bit 3). An instance that has seen an error is ended at once and never
// used again. Everything Ghostscript writes, on its standard output or its
// standard error, becomes messages for the driver and text for the host:
// none of it reaches the process's own output.
//
// Each job's sheet is the page size of its document (document_sheet.h).
//
// Ghostscript allows one instance per process, so at most one job of all
// the objects of this class runs at a time; a job that would need a second
// one fails as fatal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/interpreter_service.h"

namespace psdrv {

struct GhostscriptLibrary;

class GhostscriptInterpreter final : public InterpreterService {
 public:
  // The text kept for the host between two take_text() calls; what comes
  // beyond it is counted and left out.
  static constexpr std::size_t kMaxHostText = 64 * 1024;
  // The messages of one group; a longer text keeps its first lines.
  static constexpr std::size_t kMaxGroupMessages = 64;

  // device: a Ghostscript device (pdfwrite, pnggray, txtwrite ...);
  // output_file: its OutputFile, handed over as it is, so "%d" numbers the
  // pages of raster devices.
  GhostscriptInterpreter(std::string device, std::string output_file);
  ~GhostscriptInterpreter() override;
  GhostscriptInterpreter(const GhostscriptInterpreter&) = delete;
  GhostscriptInterpreter& operator=(const GhostscriptInterpreter&) = delete;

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

  // True while a job holds an instance.
  bool job_running() const { return instance_ != nullptr; }

 private:
  enum class Job {
    kIdle,        // no instance: the next block starts a job
    kRunning,     // the instance takes the blocks
    kDiscarding,  // the job has ended early; its blocks are dropped until the mark
  };
  struct Message {
    std::uint16_t code = 0;
    std::uint8_t length = 0;
    std::array<std::uint8_t, kInterpreterMessageSize> bytes{};
  };

  static int read_input(void* handle, char* buffer, int length);
  static int write_output(void* handle, const char* text, int length);

  // Starts a job on a fresh instance, on a sheet of the size the job's first
  // block tells; false, with the instance gone, when Ghostscript cannot start.
  bool start_job(const std::uint8_t* first, std::uint16_t count);
  // The status bits of a Ghostscript return code; ends the instance on an
  // error or a quit.
  std::uint8_t take_code(int code);
  std::uint8_t end_running_job();
  // gsapi_exit (when the instance was initialised) and gsapi_delete_instance;
  // returns the code of gsapi_exit.
  int stop_instance();
  // A line of our own among Ghostscript's output.
  void note(const std::string& line);
  void append_output(const char* text, std::size_t length);
  // Makes the output since the last request into one message group.
  void queue_group();
  // Ready, and bit 1 while messages wait.
  std::uint8_t ready_bits() const;

  std::string device_;
  std::string output_file_;
  const GhostscriptLibrary* gs_ = nullptr;  // loaded by the first job (ghostscript_library.h)
  void* instance_ = nullptr;
  bool initialised_ = false;  // gsapi_init_with_args was called on instance_
  Job job_ = Job::kIdle;
  std::string pending_;        // output not yet made into messages
  std::deque<Message> messages_;
  std::string host_text_;
  std::size_t host_text_dropped_ = 0;
};

}  // namespace psdrv
