#include "platform/linux/ghostscript_interpreter.h"

#include <ghostscript/iapi.h>
#include <ghostscript/ierrors.h>

#include "platform/linux/document_sheet.h"
#include "platform/linux/ghostscript_library.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace psdrv {
namespace {

// Ghostscript allows one instance in a process: the object whose job holds
// it, if any.
const GhostscriptInterpreter* instance_holder = nullptr;

// Output kept for the next message group; one group holds no more.
constexpr std::size_t kMaxPendingText =
    GhostscriptInterpreter::kMaxGroupMessages * kInterpreterMessageSize;

// The code of a message inside a group, which means nothing to the driver.
constexpr std::uint16_t kMessageText = 0;

bool normal(int code) { return code == 0 || code == gs_error_NeedInput; }

}  // namespace

GhostscriptInterpreter::GhostscriptInterpreter(std::string device, std::string output_file)
    : device_(std::move(device)), output_file_(std::move(output_file)) {}

GhostscriptInterpreter::~GhostscriptInterpreter() { end_job(); }

int GhostscriptInterpreter::read_input(void*, char*, int) { return 0; }  // no input: end of file

int GhostscriptInterpreter::write_output(void* handle, const char* text, int length) {
  if (length <= 0) return 0;
  static_cast<GhostscriptInterpreter*>(handle)->append_output(text,
                                                              static_cast<std::size_t>(length));
  return length;
}

void GhostscriptInterpreter::append_output(const char* text, std::size_t length) {
  const std::size_t host_room = kMaxHostText - std::min(kMaxHostText, host_text_.size());
  const std::size_t kept = std::min(host_room, length);
  host_text_.append(text, kept);
  host_text_dropped_ += length - kept;
  const std::size_t pending_room = kMaxPendingText - std::min(kMaxPendingText, pending_.size());
  pending_.append(text, std::min(pending_room, length));
}

void GhostscriptInterpreter::note(const std::string& line) {
  const std::string text = line + "\n";
  append_output(text.data(), text.size());
}

std::string GhostscriptInterpreter::take_text() {
  std::string text = std::move(host_text_);
  host_text_.clear();
  if (host_text_dropped_ != 0) {
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += '[';
    text += std::to_string(host_text_dropped_);
    text += " more bytes of output left out]\n";
    host_text_dropped_ = 0;
  }
  return text;
}

void GhostscriptInterpreter::queue_group() {
  if (pending_.empty()) return;
  // One message a line, a long line cut into pieces of a message's size;
  // empty lines are left out. The first message opens the group, an empty
  // one closes it.
  std::vector<Message> group;
  std::string_view rest = pending_;
  while (!rest.empty() && group.size() + 1 < kMaxGroupMessages) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty() && group.size() + 1 < kMaxGroupMessages) {
      Message message;
      message.code = kMessageText;
      message.length = static_cast<std::uint8_t>(std::min(line.size(), kInterpreterMessageSize));
      std::copy_n(line.begin(), message.length, message.bytes.begin());
      line.remove_prefix(message.length);
      group.push_back(message);
    }
  }
  pending_.clear();
  if (group.empty()) return;
  group.front().code = kMessageGroupStart;
  Message end;
  end.code = kMessageGroupEnd;
  group.push_back(end);
  messages_.insert(messages_.end(), group.begin(), group.end());
}

std::uint8_t GhostscriptInterpreter::ready_bits() const {
  return messages_.empty() ? kInterpReady : kInterpReady | kInterpMessageWaiting;
}

InterpreterReply GhostscriptInterpreter::status() {
  queue_group();
  return {ready_bits(), 0, false};
}

InterpreterReply GhostscriptInterpreter::read_message(std::uint8_t* message) {
  queue_group();
  std::fill_n(message, kInterpreterMessageSize, std::uint8_t{0});
  if (messages_.empty()) return {kInterpReady, 0, false};
  const Message next = messages_.front();
  messages_.pop_front();
  std::copy_n(next.bytes.begin(), next.length, message);
  // Bit 0: more is pending, another message while bit 1 is set too.
  return {static_cast<std::uint8_t>(ready_bits() | kInterpAgain), next.code, false};
}

InterpreterReply GhostscriptInterpreter::send_block(const std::uint8_t* data, std::uint16_t count,
                                                    std::uint16_t end_of_job) {
  std::uint8_t bits = 0;
  if (count == 0) {
    // The end-of-job mark; a job that never got a block made nothing.
    if (end_of_job != 0) {
      if (job_ == Job::kRunning) bits = end_running_job();
      job_ = Job::kIdle;
    }
  } else if (job_ == Job::kIdle && !start_job(data, count)) {
    job_ = Job::kDiscarding;
    bits = kInterpFatalError;
  } else if (job_ == Job::kRunning) {
    int exit_code = 0;
    bits = take_code(gs_->run_string_continue(instance_, reinterpret_cast<const char*>(data),
                                               count, 0, &exit_code));
  }
  queue_group();
  return {static_cast<std::uint8_t>(ready_bits() | bits), 0, false};
}

void GhostscriptInterpreter::end_job() {
  if (job_ == Job::kRunning) end_running_job();
  job_ = Job::kIdle;
}

bool GhostscriptInterpreter::start_job(const std::uint8_t* first, std::uint16_t count) {
  if (instance_holder != nullptr) {
    note("Ghostscript runs another job in this process, and only one instance may exist");
    return false;
  }
  std::string missing;
  gs_ = ghostscript_library(missing);
  if (gs_ == nullptr) {
    note(missing);
    return false;
  }
  void* instance = nullptr;
  const int made = gs_->new_instance(&instance, nullptr);
  if (made < 0 || instance == nullptr) {
    note("Ghostscript could not make an instance (error " + std::to_string(made) + ")");
    return false;
  }
  instance_ = instance;
  instance_holder = this;
  if (gs_->set_stdio_with_handle(instance_, read_input, write_output, write_output, this) < 0 ||
      gs_->set_arg_encoding(instance_, GS_ARG_ENCODING_UTF8) < 0) {
    note("Ghostscript could not be set up");
    stop_instance();
    return false;
  }

  std::string args[] = {"psdrv", "-dSAFER",  "-dNOPAUSE", "-dBATCH", "-q",
                        "-sDEVICE=" + device_, "-sOutputFile=" + output_file_};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  const int init = gs_->init_with_args(instance_, static_cast<int>(argv.size()), argv.data());
  // Only after usage text ("info") must gsapi_exit not be called.
  initialised_ = init != gs_error_Info;
  int exit_code = 0;
  const int begin = init == 0 ? gs_->run_string_begin(instance_, 0, &exit_code) : init;
  if (!normal(begin)) {
    note("Ghostscript could not start device '" + device_ + "' with output file '" +
         output_file_ + "' (error " + std::to_string(begin) + ")");
    stop_instance();
    return false;
  }
  job_ = Job::kRunning;
  // The job's sheet is its page's size, not Ghostscript's default paper.
  const std::optional<SheetSize> sheet =
      document_sheet(std::string_view(reinterpret_cast<const char*>(first), count));
  if (sheet) {
    const std::string request = sheet_request(*sheet);
    take_code(gs_->run_string_continue(instance_, request.data(),
                                        static_cast<unsigned>(request.size()), 0, &exit_code));
  }
  return job_ == Job::kRunning;
}

std::uint8_t GhostscriptInterpreter::take_code(int code) {
  if (normal(code) || code > 0) return 0;
  std::uint8_t bits = 0;
  if (code == gs_error_Quit) {
    // The document ended the job itself; what the job still sends is dropped.
    if (stop_instance() < 0) bits = kInterpFatalError;
  } else {
    bits = code <= gs_error_Fatal ? kInterpFatalError : kInterpProcessingError;
    // Whatever Ghostscript printed is the error text; a code it said nothing
    // about still needs one.
    if (pending_.empty()) note("Ghostscript reported error " + std::to_string(code));
    stop_instance();
  }
  job_ = Job::kDiscarding;
  return bits;
}

std::uint8_t GhostscriptInterpreter::end_running_job() {
  int exit_code = 0;
  std::uint8_t bits = take_code(gs_->run_string_end(instance_, 0, &exit_code));
  if (instance_ != nullptr) {
    // The device writes what is left of its output file here.
    const int code = stop_instance();
    if (code < 0) {
      note("Ghostscript could not finish the job (error " + std::to_string(code) + ")");
      bits |= kInterpFatalError;
    }
  }
  job_ = Job::kIdle;
  return bits;
}

int GhostscriptInterpreter::stop_instance() {
  if (instance_ == nullptr) return 0;
  const int code = initialised_ ? gs_->exit(instance_) : 0;
  gs_->delete_instance(instance_);
  instance_ = nullptr;
  initialised_ = false;
  if (instance_holder == this) instance_holder = nullptr;
  return code;
}

}  // namespace psdrv
