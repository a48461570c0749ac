#include "platform/linux/ghostscript_interpreter.h"

#include <fcntl.h>
#include <ghostscript/ierrors.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/linux/document_sheet.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/linux/child_process.h"
#include "platform/linux/ghostscript_protocol.h"
#include "platform/linux/temp_files.h"

namespace psdrv {
namespace {

namespace protocol = ghostscript_protocol;

// Output kept for the next message group; one group holds no more.
constexpr std::size_t kMaxPendingText =
    GhostscriptInterpreter::kMaxGroupMessages * kInterpreterMessageSize;

// The bits of an answer that end the job with an error.
constexpr std::uint8_t kErrorBits = kInterpProcessingError | kInterpFatalError;

// The code of a message inside a group, which means nothing to the driver.
constexpr std::uint16_t kMessageText = 0;

// How long one look for the worker's answer lasts: the time limit and the
// user's interrupt are seen that often.
constexpr int kSliceMilliseconds = 50;

// How long a worker that has answered its last request may take to exit.
constexpr int kExitMilliseconds = 2000;

bool normal(int code) { return code == 0 || code == gs_error_NeedInput; }

std::string seconds_text(long long milliseconds) {
  const long long seconds = milliseconds / 1000;
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

long long now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// True when the other end of the channel closes within limit_ms; what still
// comes on it meanwhile is dropped.
bool channel_closes_within(int fd, int limit_ms) {
  const long long end = now_ms() + limit_ms;
  char dropped[4096];
  for (long long left = limit_ms; left > 0; left = end - now_ms()) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    const ssize_t n = ::read(fd, dropped, sizeof dropped);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return true;
  }
  return false;
}

}  // namespace

GhostscriptInterpreter::GhostscriptInterpreter(std::string worker, std::string device,
                                               std::string output_file)
    : worker_(std::move(worker)),
      device_(std::move(device)),
      output_file_(std::move(output_file)),
      request_(sizeof(protocol::RequestHeader) + protocol::kMaxBlock) {}

GhostscriptInterpreter::~GhostscriptInterpreter() {
  end_job();
  stop_worker(true);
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
  const std::uint8_t bits = take_answers_come();
  queue_group();
  return {static_cast<std::uint8_t>(ready_bits() | bits), 0, false};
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
      if (job_ == Job::kRunning) {
        bits = end_running_job();
        // An error that no answer placed showed as the job ended.
        if ((bits & kErrorBits) != 0 && !error_place_ && !start_failed_) {
          error_place_ = ErrorPlace{ErrorPlace::Kind::kJobEnd, 0, 0, handed_};
        }
      }
      job_ = Job::kIdle;
    }
  } else if (job_ == Job::kIdle && (bits = start_job(data, count)) != 0) {
    job_ = Job::kDiscarding;
  } else if (job_ == Job::kRunning) {
    // The host's map counts the block as taken also when the job ends while
    // it goes; one asked for again is not.
    handed_ += count;
    bits = wait_for_answers_behind();
    if (job_ == Job::kRunning) bits |= post(static_cast<char>(protocol::Request::kBlock), data, count);
    bits |= take_answers_come();
    if ((bits & kInterpAgain) != 0) handed_ -= count;
  }
  queue_group();
  return {static_cast<std::uint8_t>(ready_bits() | bits), 0, false};
}

std::optional<GhostscriptInterpreter::ErrorPlace> GhostscriptInterpreter::take_error_place() {
  std::optional<ErrorPlace> place = error_place_;
  error_place_.reset();
  return place;
}

void GhostscriptInterpreter::end_job() {
  if (job_ == Job::kRunning) end_running_job();
  job_ = Job::kIdle;
}

std::uint8_t GhostscriptInterpreter::start_job(const std::uint8_t* first, std::uint16_t count) {
  busy_ms_ = 0;
  error_place_.reset();
  start_failed_ = false;
  ending_ = false;
  handed_ = 0;
  own_bytes_ = 0;
  ran_ = 0;
  temp_dir_ = make_temp_directory("psdrv-job-");
  if (temp_dir_.empty()) {
    note("the interpreter's job could not have a temporary directory of its own: " +
         std::string(std::strerror(errno)));
    return kInterpFatalError;
  }
  int channel[2];
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) {
    if (null >= 0) ::close(null);
    note("the interpreter's worker could not be started: " + std::string(std::strerror(errno)));
    stop_worker(false);
    return kInterpFatalError;
  }
  const std::vector<std::string> environment = environment_with_temp_directory(temp_dir_);
  std::vector<const char*> envp;
  for (const std::string& entry : environment) envp.push_back(entry.c_str());
  envp.push_back(nullptr);
  const std::string running_path = map_running_record();
  const char* const argv[] = {worker_.c_str(), device_.c_str(), output_file_.c_str(),
                              running_path.empty() ? nullptr : running_path.c_str(), nullptr};
  ChildOptions options;
  options.own_group = true;
  options.environment = envp.data();
  const pid_t pid = worker_.find('/') == std::string::npos
                        ? -1  // never looked up in PATH: the host names the program it ships
                        : spawn_child(argv, channel[1], channel[1], null, options);
  ::close(channel[1]);
  ::close(null);
  requests_fd_ = channel[0];
  replies_fd_ = channel[0];
  if (pid < 0) {
    note("the interpreter's worker '" + worker_ + "' could not be started");
    stop_worker(false);
    return kInterpFatalError;
  }
  worker_pid_ = pid;
  ran_a_job_ = true;
  job_ = Job::kRunning;
  // Its first answer tells how Ghostscript started (take_answer); the
  // job's requests queue behind it meanwhile, so that the driver goes on
  // while Ghostscript starts.
  unanswered_ = 1;
  starting_ = true;
  // The job's sheet is its page's size, not Ghostscript's default paper.
  const std::optional<SheetSize> sheet =
      document_sheet(std::string_view(reinterpret_cast<const char*>(first), count));
  if (!sheet) return 0;
  const std::string request = sheet_request(*sheet);
  own_bytes_ = request.size();
  return post(static_cast<char>(protocol::Request::kBlock), reinterpret_cast<const std::uint8_t*>(request.data()),
              static_cast<std::uint16_t>(request.size()));
}

std::uint8_t GhostscriptInterpreter::post(char kind, const std::uint8_t* data, std::uint16_t count) {
  protocol::RequestHeader header;
  header.kind = static_cast<protocol::Request>(kind);
  header.length = count;
  std::memcpy(request_.data(), &header, sizeof header);
  if (count != 0) std::memcpy(request_.data() + sizeof header, data, count);
  const std::size_t length = sizeof header + count;
  std::size_t sent = 0;
  std::uint8_t bits = 0;
  long long interrupted_at = -1;
  while (sent < length && job_ == Job::kRunning) {
    // Never waits here, and a worker that has gone is never SIGPIPE.
    const ssize_t n =
        ::send(requests_fd_, request_.data() + sent, length - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      bits |= wait_for_room(interrupted_at);
    } else {
      // The worker has gone: after an error or a quit it ends without
      // reading what came after, and its last answer says why.
      while (job_ == Job::kRunning) bits |= take_answer(await_answer());
    }
  }
  if (sent == length) ++unanswered_;
  return bits;
}

std::uint8_t GhostscriptInterpreter::wait_for_room(long long& interrupted_at) {
  const long long start = now_ms();
  pollfd p{requests_fd_, POLLIN | POLLOUT, 0};
  const int ready = poll(&p, 1, kSliceMilliseconds);
  const long long now = now_ms();
  busy_ms_ += now - start;
  Answer answer;
  if (ready > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
    answer = read_answer();
  } else if (timeout_ms_ > 0 && busy_ms_ >= timeout_ms_) {
    answer.kind = Answer::Kind::kTimedOut;
  } else if (interrupted() && interrupted_at >= 0 && now - interrupted_at >= kInterruptGraceMilliseconds) {
    answer.kind = Answer::Kind::kInterrupted;
  } else {
    if (interrupted() && interrupted_at < 0) interrupted_at = now;
    return 0;
  }
  return take_answer(answer);
}

GhostscriptInterpreter::Answer GhostscriptInterpreter::read_answer() {
  Answer answer;
  protocol::ReplyHeader header;
  if (protocol::read_whole(replies_fd_, &header, sizeof header) && header.text_length <= protocol::kMaxReplyText) {
    std::string text(header.text_length, '\0');
    if (protocol::read_whole(replies_fd_, text.data(), text.size())) {
      append_output(text.data(), text.size());
      host_text_dropped_ += header.text_dropped;
      answer.kind = Answer::Kind::kAnswered;
      answer.answered = header.answered;
      answer.code = header.code;
      answer.exit_code = header.exit_code;
      answer.ended = header.ended != 0;
      answer.ran = header.ran;
      answer.error_from = header.error_from;
      answer.error_to = header.error_to;
    }
  }
  return answer;
}

GhostscriptInterpreter::Answer GhostscriptInterpreter::await_answer() {
  Answer answer;
  const long long start = now_ms();
  long long interrupted_at = -1;
  for (;;) {
    pollfd p{replies_fd_, POLLIN, 0};
    const int ready = poll(&p, 1, kSliceMilliseconds);
    const long long now = now_ms();
    if (ready > 0) {
      answer = read_answer();
      break;
    }
    if (timeout_ms_ > 0 && busy_ms_ + (now - start) >= timeout_ms_) {
      answer.kind = Answer::Kind::kTimedOut;
      break;
    }
    if (interrupted()) {
      if (interrupted_at < 0) interrupted_at = now;
      if (now - interrupted_at >= kInterruptGraceMilliseconds) {
        answer.kind = Answer::Kind::kInterrupted;
        break;
      }
    }
  }
  busy_ms_ += now_ms() - start;
  return answer;
}

std::uint8_t GhostscriptInterpreter::take_answers_come() {
  std::uint8_t bits = 0;
  while (job_ == Job::kRunning && unanswered_ > 0) {
    pollfd p{replies_fd_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) break;
    bits |= take_answer(read_answer());
  }
  return bits;
}

std::uint8_t GhostscriptInterpreter::take_answer(const Answer& answer) {
  const bool start = starting_;
  starting_ = false;
  const std::uint64_t ran_before = ran_;
  if (answer.kind == Answer::Kind::kAnswered) ran_ = std::max(ran_, answer.ran);
  std::uint8_t bits = 0;
  switch (answer.kind) {
    case Answer::Kind::kGone: {
      stop_worker(false);
      note("the interpreter's worker ended before it answered");
      bits = kInterpFatalError;
      break;
    }
    case Answer::Kind::kTimedOut:
      stop_worker(true);
      note("the job kept the interpreter busy for more than " + seconds_text(timeout_ms_) +
           " (the interpreter's time limit) and was ended; its output file holds what was "
           "written before");
      bits = kInterpProcessingError | kInterpMessageWaiting;
      break;
    case Answer::Kind::kInterrupted:
      stop_worker(true);
      note("the job was ended at the user's interrupt; its output file holds what was written "
           "before");
      // Not an error: the driver's own wait ends at the interrupt.
      bits = kInterpAgain;
      break;
    case Answer::Kind::kAnswered: {
      unanswered_ -= std::min(unanswered_, answer.answered);
      const int code = answer.code;
      if (code == gs_error_Quit) {
        // The document ended the job itself; what the job still sends is dropped.
        if (answer.exit_code < 0) bits = kInterpFatalError;
      } else if (!normal(code) && code < 0) {
        bits = code <= gs_error_Fatal ? kInterpFatalError : kInterpProcessingError;
        // Whatever Ghostscript printed is the error text; a code it said
        // nothing about still needs one.
        if (pending_.empty()) note("Ghostscript reported error " + std::to_string(code));
      }
      if (answer.ended) stop_worker(false);
      break;
    }
  }
  // An instance that cannot start is a fatal error, whatever its code; a
  // start that the user's interrupt ended is not taken.
  if (start && bits != 0 && (bits & kInterpAgain) == 0) bits = kInterpFatalError;
  if (start && (bits & kErrorBits) != 0) start_failed_ = true;
  if ((bits & kErrorBits) != 0 && !start && !error_place_) error_place_ = place_of(answer, ran_before);
  if (worker_pid_ < 0 && job_ == Job::kRunning) job_ = Job::kDiscarding;
  return bits;
}

GhostscriptInterpreter::ErrorPlace GhostscriptInterpreter::place_of(const Answer& answer,
                                                                    std::uint64_t ran_before) const {
  // The worker counts the job's requests of our own (the sheet) too.
  const auto in_job = [this](std::uint64_t at) {
    return std::min(at > own_bytes_ ? at - own_bytes_ : 0, handed_);
  };
  if (answer.kind == Answer::Kind::kAnswered && answer.error_to > answer.error_from) {
    return {ErrorPlace::Kind::kLine, in_job(answer.error_from), in_job(answer.error_to), handed_};
  }
  if (answer.kind == Answer::Kind::kAnswered && ending_) return {ErrorPlace::Kind::kJobEnd, 0, 0, handed_};
  // A job ended from outside (the time limit, a worker that went) was in
  // the line the worker's record names, else in the blocks it had not
  // answered.
  if (answer.kind != Answer::Kind::kAnswered && last_running_ && last_running_->from >= ran_before) {
    return {ErrorPlace::Kind::kLine, in_job(last_running_->from), in_job(last_running_->to), handed_};
  }
  return {ErrorPlace::Kind::kBlock, in_job(ran_before), handed_, handed_};
}

std::uint8_t GhostscriptInterpreter::wait_for_answers_behind() {
  std::uint8_t bits = 0;
  while (job_ == Job::kRunning && unanswered_ > 0 &&
         own_bytes_ + handed_ - ran_ > protocol::kMaxAhead) {
    bits |= take_answer(await_answer());
  }
  return bits;
}

std::uint8_t GhostscriptInterpreter::end_running_job() {
  ending_ = true;
  std::uint8_t bits = post(static_cast<char>(protocol::Request::kEnd), nullptr, 0);
  // The answers still to come; the last one answers the end.
  Answer end;
  while (job_ == Job::kRunning && unanswered_ > 0) {
    const Answer answer = await_answer();
    if (answer.kind != Answer::Kind::kAnswered || answer.answered >= unanswered_) end = answer;
    bits |= take_answer(answer);
  }
  // The device wrote what is left of its output file as the instance ended.
  if (end.kind == Answer::Kind::kAnswered && end.code != gs_error_Quit && end.exit_code < 0) {
    note("Ghostscript could not finish the job (error " + std::to_string(end.exit_code) + ")");
    bits |= kInterpFatalError;
  }
  stop_worker(false);
  job_ = Job::kIdle;
  return bits;
}

std::string GhostscriptInterpreter::map_running_record() {
  last_running_.reset();
  const std::string path = temp_dir_ + "/running";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return {};
  void* shared = MAP_FAILED;
  if (ftruncate(fd, sizeof(protocol::Running)) == 0) {
    shared = mmap(nullptr, sizeof(protocol::Running), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  }
  ::close(fd);
  if (shared == MAP_FAILED) return {};  // the place of a time limit is then the blocks not answered
  running_ = static_cast<protocol::Running*>(shared);
  return path;
}

void GhostscriptInterpreter::stop_worker(bool kill_it) {
  if (worker_pid_ >= 0) {
    // A worker that exits closes its end of the channel as it goes: that is
    // waited for, and then the worker reaped, rather than looked for again
    // and again, which kept every job some milliseconds longer.
    if (kill_it || requests_fd_ < 0 || !channel_closes_within(requests_fd_, kExitMilliseconds)) {
      kill(-worker_pid_, SIGKILL);
    }
    wait_child(worker_pid_);
    worker_pid_ = -1;
  }
  if (running_ != nullptr) {
    // The worker has gone: the record holds where it ran last.
    const protocol::Running last = *running_;
    if (last.to > last.from) last_running_ = last;
    munmap(running_, sizeof(protocol::Running));
    running_ = nullptr;
  }
  if (requests_fd_ >= 0) ::close(requests_fd_);
  requests_fd_ = -1;
  replies_fd_ = -1;
  unanswered_ = 0;
  starting_ = false;
  if (!temp_dir_.empty()) {
    std::error_code error;
    std::filesystem::remove_all(temp_dir_, error);
    temp_dir_.clear();
  }
}

}  // namespace psdrv
