// psdrv-interpreter: one job of the resident interpreter in a process of its
// own (see ghostscript_protocol.h). It runs the blocks through Ghostscript's
// library as they come, those that have arrived together in one call, and
// answers them with Ghostscript's code and text.
//
// The document may not choose where the device writes: once the device is
// open, its parameters are locked (.locksafe), so that a setpagedevice or
// putdeviceprops that names another OutputFile (%stdout above all) is
// refused or ignored, and the output stays the host's. Its standard streams
// are /dev/null: the requests and replies use descriptors of their own, so
// that nothing Ghostscript might write to a file named after them reaches
// the host.
#include <fcntl.h>
#include <ghostscript/iapi.h>
#include <ghostscript/ierrors.h>
#include <signal.h>
#include <poll.h>
#include <unistd.h>

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/ghostscript_protocol.h"

namespace {

namespace protocol = psdrv::ghostscript_protocol;

bool normal(int code) { return code == 0 || code == gs_error_NeedInput; }

// What Ghostscript wrote since the last reply, bounded.
struct Text {
  std::string kept;
  std::uint32_t dropped = 0;

  void add(const char* text, std::size_t length) {
    const std::size_t room = protocol::kMaxReplyText - std::min<std::size_t>(protocol::kMaxReplyText, kept.size());
    const std::size_t taken = std::min(room, length);
    kept.append(text, taken);
    dropped += static_cast<std::uint32_t>(length - taken);
  }
  void note(const std::string& line) {
    const std::string text = line + "\n";
    add(text.data(), text.size());
  }
};

Text text;

int read_input(void*, char*, int) { return 0; }  // no input: end of file

int write_output(void*, const char* data, int length) {
  if (length > 0) text.add(data, static_cast<std::size_t>(length));
  return length;
}

// A piece of a block as Ghostscript is handed it: a line, up to and with its
// end (an LF, a CR LF, or a CR alone), and the end of the bytes handed over.
// After a CR alone Ghostscript looks at the next byte (an LF would belong to
// the same line end) before it takes the token the CR ends, so that byte
// goes with the line. A line that the blocks cut is the rest of them: it
// goes on in the next blocks.
struct Piece {
  std::size_t line_end = 0;
  std::size_t end = 0;
  bool cut = false;
};

Piece next_piece(const std::vector<char>& data, std::size_t from) {
  for (std::size_t at = from; at < data.size(); ++at) {
    if (data[at] == '\n') return {at + 1, at + 1, false};
    if (data[at] != '\r') continue;
    if (at + 1 == data.size()) return {at + 1, at + 1, false};
    if (data[at + 1] == '\n') return {at + 2, at + 2, false};
    return {at + 1, at + 2, false};
  }
  return {data.size(), data.size(), true};
}

// The host's requests, read from the channel in large pieces: one read
// takes whatever has come, and the requests are taken from it.
class Requests {
 public:
  explicit Requests(int fd) : fd_(fd), buffer_(kBufferSize) {}

  // The next request, its data appended to data; waits for it. False at the
  // end of the channel or on a request that is no request.
  bool next(protocol::RequestHeader& header, std::vector<char>& data) {
    if (!take(&header, sizeof header) || header.length > protocol::kMaxBlock) return false;
    const std::size_t at = data.size();
    data.resize(at + header.length);
    return take(data.data() + at, header.length);
  }
  // True when more has come: read already, or waiting in the channel.
  bool more() const {
    if (begin_ < end_) return true;
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
  }

 private:
  static constexpr std::size_t kBufferSize = 256 * 1024;

  bool take(void* out, std::size_t length) {
    auto* to = static_cast<char*>(out);
    while (length > 0) {
      if (begin_ == end_ && !fill()) return false;
      const std::size_t n = std::min(length, end_ - begin_);
      std::memcpy(to, buffer_.data() + begin_, n);
      begin_ += n;
      to += n;
      length -= n;
    }
    return true;
  }
  bool fill() {
    begin_ = end_ = 0;
    ssize_t n = 0;
    do {
      n = ::read(fd_, buffer_.data(), buffer_.size());
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return false;
    end_ = static_cast<std::size_t>(n);
    return true;
  }

  int fd_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;
};

// The shared record of where the worker runs (ghostscript_protocol.h);
// nothing when the host gave none or it cannot be mapped.
class RunningRecord {
 public:
  explicit RunningRecord(const char* path) {
    if (path == nullptr) return;
    const int fd = ::open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    void* shared = mmap(nullptr, sizeof(protocol::Running), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (shared != MAP_FAILED) running_ = static_cast<protocol::Running*>(shared);
  }
  void line(std::uint64_t from, std::uint64_t to) {
    if (running_ == nullptr) return;
    std::atomic_ref<std::uint64_t>(running_->to).store(to, std::memory_order_release);
    std::atomic_ref<std::uint64_t>(running_->from).store(from, std::memory_order_release);
  }

 private:
  protocol::Running* running_ = nullptr;
};

class Job {
 public:
  Job(std::string device, std::string output, RunningRecord& running)
      : device_(std::move(device)), output_(std::move(output)), running_(running) {}

  // Starts the instance; 0, or the code that stopped it (the instance is
  // then gone).
  int start() {
    void* instance = nullptr;
    const int made = gsapi_new_instance(&instance, nullptr);
    if (made < 0 || instance == nullptr) {
      text.note("Ghostscript could not make an instance (error " + std::to_string(made) + ")");
      return made < 0 ? made : gs_error_Fatal;
    }
    instance_ = instance;
    if (gsapi_set_stdio_with_handle(instance_, read_input, write_output, write_output, nullptr) < 0 ||
        gsapi_set_arg_encoding(instance_, GS_ARG_ENCODING_UTF8) < 0) {
      text.note("Ghostscript could not be set up");
      stop();
      return gs_error_Fatal;
    }
    std::string args[] = {"psdrv", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-q",
                          "-sDEVICE=" + device_, "-sOutputFile=" + output_};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    const int init = gsapi_init_with_args(instance_, static_cast<int>(argv.size()), argv.data());
    // Only after usage text ("info") must gsapi_exit not be called.
    initialised_ = init != gs_error_Info;
    int exit_code = 0;
    int begin = init;
    if (init == 0) begin = gsapi_run_string(instance_, ".locksafe", 0, &exit_code);
    if (begin == 0) begin = gsapi_run_string_begin(instance_, 0, &exit_code);
    if (!normal(begin)) {
      text.note("Ghostscript could not start device '" + device_ + "' with output file '" +
                output_ + "' (error " + std::to_string(begin) + ")");
      stop();
      return begin < 0 ? begin : gs_error_Fatal;
    }
    return 0;
  }

  // Runs blocks a line at a time, so that an error is known to have arisen
  // in the line that ran (error_from to error_to, as positions in the job's
  // data); an error or a quit ends the instance. Ghostscript takes its
  // input in pieces of any size, so the cuts change nothing of what the
  // blocks do.
  int run(const std::vector<char>& data, std::uint64_t& error_from, std::uint64_t& error_to) {
    int code = gs_error_NeedInput;
    const std::uint64_t base = ran_;
    for (std::size_t from = 0; from < data.size() && normal(code);) {
      const Piece piece = next_piece(data, from);
      running_.line(line_start_, base + piece.line_end);
      int exit_code = 0;
      code = gsapi_run_string_continue(instance_, data.data() + from,
                                       static_cast<unsigned>(piece.end - from), 0, &exit_code);
      if (!normal(code) && code < 0) {
        exit_code_ = stop();
        error_from = line_start_;
        error_to = base + piece.line_end;
      }
      if (!piece.cut) line_start_ = base + piece.line_end;
      from = piece.end;
    }
    ran_ = base + data.size();
    return code;
  }

  // Ends the job: the device writes what is left of its output file.
  int end() {
    int exit_code = 0;
    const int code = gsapi_run_string_end(instance_, 0, &exit_code);
    exit_code_ = stop();
    return code;
  }

  bool ended() const { return instance_ == nullptr; }
  int exit_code() const { return exit_code_; }
  std::uint64_t ran() const { return ran_; }

 private:
  int stop() {
    if (instance_ == nullptr) return 0;
    const int code = initialised_ ? gsapi_exit(instance_) : 0;
    gsapi_delete_instance(instance_);
    instance_ = nullptr;
    return code;
  }

  std::string device_;
  std::string output_;
  RunningRecord& running_;
  void* instance_ = nullptr;
  bool initialised_ = false;
  int exit_code_ = 0;
  std::uint64_t ran_ = 0;         // the job's data run so far
  std::uint64_t line_start_ = 0;  // where the line that runs began: a block may cut it
};

bool reply(int fd, std::uint32_t answered, int code, const Job& job, std::uint64_t error_from = 0,
           std::uint64_t error_to = 0) {
  protocol::ReplyHeader header;
  header.answered = answered;
  header.code = code;
  header.ran = job.ran();
  header.error_from = error_from;
  header.error_to = error_to;
  header.exit_code = job.exit_code();
  header.ended = job.ended() ? 1 : 0;
  header.text_length = static_cast<std::uint32_t>(text.kept.size());
  header.text_dropped = text.dropped;
  const bool sent = protocol::send_whole(fd, &header, sizeof header) && protocol::send_whole(fd, text.kept.data(), text.kept.size());
  text = Text();
  return sent;
}

// The requests and replies move to descriptors of their own; the standard
// streams become /dev/null.
bool take_channels(int& requests, int& replies) {
  requests = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  replies = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  const int null = ::open("/dev/null", O_RDWR);
  if (requests < 0 || replies < 0 || null < 0) return false;
  dup2(null, STDIN_FILENO);
  dup2(null, STDOUT_FILENO);
  dup2(null, STDERR_FILENO);
  if (null > STDERR_FILENO) ::close(null);
  return true;
}

// The job ends with its host, whatever ends the host: the host's end of
// the channel closes, and a thread that watches for that ends the process,
// also while Ghostscript runs a document that never returns.
void end_with_the_host(int channel) {
  std::thread([channel] {
    for (;;) {
      pollfd p{channel, POLLRDHUP, 0};
      if (poll(&p, 1, -1) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0) {
        _exit(0);
      }
    }
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  // A host that has gone is a reply that cannot be sent, not a signal.
  signal(SIGPIPE, SIG_IGN);
  int requests = -1;
  int replies = -1;
  if (!take_channels(requests, replies)) return 2;
  end_with_the_host(requests);

  RunningRecord running(argc == 4 ? argv[3] : nullptr);
  Job job(argv[1], argv[2], running);
  const int started = job.start();
  if (!reply(replies, 1, started, job) || job.ended()) return 0;
  Requests channel(requests);
  std::vector<char> data;
  data.reserve(protocol::kMaxRun + protocol::kMaxBlock);
  for (;;) {
    data.clear();
    protocol::RequestHeader header;
    if (!channel.next(header, data)) return 0;
    bool end = header.kind == protocol::Request::kEnd;
    if (!end) {
      // The blocks that have come meanwhile run with this one, up to the end.
      std::uint32_t answered = 1;
      while (data.size() < protocol::kMaxRun && channel.more()) {
        if (!channel.next(header, data)) return 0;
        if (header.kind == protocol::Request::kEnd) {
          end = true;
          break;
        }
        ++answered;
      }
      std::uint64_t error_from = 0;
      std::uint64_t error_to = 0;
      const int code = job.run(data, error_from, error_to);
      if (!reply(replies, answered, code, job, error_from, error_to) || job.ended()) return 0;
    }
    if (end) {
      const int code = job.end();
      reply(replies, 1, code, job);
      return 0;
    }
  }
}
