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

#include <algorithm>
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

bool write_all(int fd, const void* data, std::size_t length) {
  const auto* at = static_cast<const char*>(data);
  while (length > 0) {
    const ssize_t n = ::write(fd, at, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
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

class Job {
 public:
  Job(std::string device, std::string output) : device_(std::move(device)), output_(std::move(output)) {}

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

  // Runs a block; an error or a quit ends the instance.
  int run(const std::vector<char>& data) {
    int exit_code = 0;
    const int code = gsapi_run_string_continue(instance_, data.data(),
                                               static_cast<unsigned>(data.size()), 0, &exit_code);
    if (!normal(code) && code < 0) exit_code_ = stop();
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
  void* instance_ = nullptr;
  bool initialised_ = false;
  int exit_code_ = 0;
};

bool reply(int fd, std::uint32_t answered, int code, const Job& job) {
  protocol::ReplyHeader header;
  header.answered = answered;
  header.code = code;
  header.exit_code = job.exit_code();
  header.ended = job.ended() ? 1 : 0;
  header.text_length = static_cast<std::uint32_t>(text.kept.size());
  header.text_dropped = text.dropped;
  const bool sent = write_all(fd, &header, sizeof header) && write_all(fd, text.kept.data(), text.kept.size());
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
  if (argc != 3) return 2;
  // A host that has gone is a reply that cannot be sent, not a signal.
  signal(SIGPIPE, SIG_IGN);
  int requests = -1;
  int replies = -1;
  if (!take_channels(requests, replies)) return 2;
  end_with_the_host(requests);

  Job job(argv[1], argv[2]);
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
      if (!reply(replies, answered, job.run(data), job) || job.ended()) return 0;
    }
    if (end) {
      const int code = job.end();
      reply(replies, 1, code, job);
      return 0;
    }
  }
}
