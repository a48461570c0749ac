#include "filter_job.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <thread>
#include <vector>

#include "linux_services.h"
#include "platform/linux/temp_files.h"
#include "psdrv_command.h"
#include "quoted.h"

namespace psdrv::cups {
namespace {

namespace fs = std::filesystem;

// How long a failed job's filter waits after its messages before it ends.
constexpr int kMessageGraceMilliseconds = 300;

// What psdrv says is kept up to these bounds; a run that says more has the
// rest counted.
constexpr std::size_t kMaxMessageLines = 200;
constexpr std::size_t kMaxLineLength = 1000;
constexpr std::size_t kCopyBlock = 65536;

// CUPS cancels a job with SIGTERM: psdrv is stopped with it, and nothing
// more is passed on.
volatile sig_atomic_t g_cancelled = 0;
volatile sig_atomic_t g_child = 0;

void on_cancel(int) {
  g_cancelled = 1;
  const pid_t child = g_child;
  if (child > 0) kill(child, SIGKILL);
}

void say(const char* level, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", level, host::escaped(text).c_str());
  std::fflush(stderr);
}

// The lines psdrv wrote on its standard error.
class Messages {
 public:
  void take(const char* data, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      if (data[i] == '\n') {
        end_line();
      } else if (current_.size() < kMaxLineLength) {
        current_ += data[i];
      }
    }
  }
  // A line that starts with a blank goes on with the message before it (the
  // lines and buttons of an alert): each message is one line of the log.
  void end_line() {
    const bool goes_on = !current_.empty() && (current_[0] == ' ' || current_[0] == '\t');
    if (goes_on && !lines_.empty() && left_out_ == 0) {
      std::string& message = lines_.back();
      const std::size_t text = current_.find_first_not_of(" \t");
      if (message.size() < kMaxLineLength) message += " " + current_.substr(text);
    } else if (goes_on && left_out_ != 0) {
      // part of a message already left out
    } else if (lines_.size() < kMaxMessageLines) {
      lines_.push_back(std::move(current_));
    } else {
      ++left_out_;
    }
    current_.clear();
  }
  void finish() {
    if (!current_.empty()) end_line();
  }
  // Each line, with the script's name as psdrv gives it replaced by the
  // job's title.
  void print(const char* level, const std::string& name, const std::string& title) const {
    for (std::string line : lines_) {
      if (!name.empty() && name != title) {
        for (std::size_t at = line.find(name); at != std::string::npos;
             at = line.find(name, at + title.size())) {
          line.replace(at, name.size(), title);
        }
      }
      say(level, line);
    }
    if (left_out_ != 0) {
      say(level, "psdrvtops: " + std::to_string(left_out_) + " more lines of psdrv's left out");
    }
  }

 private:
  std::vector<std::string> lines_;
  std::string current_;
  std::size_t left_out_ = 0;
};

// An unnamed file in $TMPDIR (CUPS's temporary directory): it disappears
// with the filter, however the filter ends.
int make_document_file() { return make_unnamed_temp_file("psdrvtops-"); }

bool write_all(int fd, const char* data, std::size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd, data, count);
    if (n < 0 && errno == EINTR && g_cancelled == 0) continue;
    if (n <= 0) return false;
    data += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

// The document file onto standard output; false with errno on a failure.
bool pass_on(int document) {
  if (::lseek(document, 0, SEEK_SET) != 0) return false;
  std::vector<char> block(kCopyBlock);
  for (;;) {
    const ssize_t n = ::read(document, block.data(), block.size());
    if (n < 0 && errno == EINTR && g_cancelled == 0) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!write_all(1, block.data(), static_cast<std::size_t>(n))) return false;
  }
}

std::vector<std::string> psdrv_arguments(const FilterJob& job) {
  std::vector<std::string> args = {"psdrv", "--driver-dir", job.driver_dir, "--output", "-"};
  if (!job.choices.page.empty()) {
    args.push_back("--page");
    args.push_back(job.choices.page);
  }
  if (job.choices.landscape) args.push_back("--landscape");
  // The driver's documents mark their pages in a way of their own, from
  // which CUPS's pstops makes no copies; the document's set-up asks the
  // printer for them instead.
  if (job.copies > 1) {
    args.push_back("--copies");
    args.push_back(std::to_string(job.copies));
  }
  args.push_back("--");
  args.push_back(job.script.empty() ? "-" : job.script);
  return args;
}

// The child: psdrv itself, in a session of its own, so that it has no
// terminal to ask an alert on; it dies with the filter.
[[noreturn]] void run_psdrv_child(const std::vector<std::string>& args, int document, int messages,
                                  pid_t parent) {
  ::setsid();
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(host::kExitOutputOff);
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGPIPE, SIG_IGN);
  if (::dup2(document, 1) < 0 || ::dup2(messages, 2) < 0) ::_exit(host::kExitOutputOff);
  ::close(document);
  ::close(messages);
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  int status = host::kExitOutputOff;
  try {
    status = host::run_psdrv(static_cast<int>(argv.size()), argv.data(), std::cin, std::cout,
                             std::cerr);
  } catch (...) {
    std::cerr << "psdrv: stopped by an error of its own\n";
  }
  std::cout.flush();
  std::cerr.flush();
  ::_exit(status);
}

// The scheduler reads a filter's messages and learns of its end by separate
// ways; a busy one that saw the end first would give a failed job its own
// "Filter failed" instead of the message that says why. A moment's wait
// lets it take the message as the job's state first.
void give_the_scheduler_the_message() {
  std::this_thread::sleep_for(std::chrono::milliseconds(kMessageGraceMilliseconds));
}

}  // namespace

std::string filter_driver_dir() {
  if (const std::optional<std::string> installed = host::installed_driver_dir(
          host::executable_dir(), PSDRV_RELATIVE_DRIVER_DIR, PSDRV_INSTALL_DRIVER_DIR)) {
    return *installed;
  }
  if (const std::optional<std::string> configured =
          host::installed_driver_dir(PSDRV_INSTALL_DRIVER_DIR, ".", PSDRV_INSTALL_DRIVER_DIR)) {
    return *configured;
  }
  return PSDRV_BUILD_DRIVER_DIR;
}

int run_filter_job(const FilterJob& job) {
  const std::vector<std::string> args = psdrv_arguments(job);
  std::string command;
  for (const std::string& arg : args) command += (command.empty() ? "" : " ") + arg;
  say("DEBUG", "psdrvtops: running " + command);
  for (const std::string& note : job.choices.notes) say("DEBUG", "psdrvtops: " + note);
  if (!job.choices.refusal.empty()) {
    say("ERROR", "psdrvtops: the job was not printed: " + job.choices.refusal);
    give_the_scheduler_the_message();
    return 1;
  }

  const int document = make_document_file();
  if (document < 0) {
    say("ERROR", std::string("psdrvtops: the job was not printed: no temporary file can be made: ") +
                     std::strerror(errno));
    return 1;
  }
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    say("ERROR", std::string("psdrvtops: the job was not printed: ") + std::strerror(errno));
    ::close(document);
    return 1;
  }
  struct sigaction cancel {};
  cancel.sa_handler = on_cancel;
  sigemptyset(&cancel.sa_mask);
  sigaction(SIGTERM, &cancel, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    run_psdrv_child(args, document, pipe_fds[1], parent);
  }
  ::close(pipe_fds[1]);
  if (child < 0) {
    say("ERROR", std::string("psdrvtops: the job was not printed: ") + std::strerror(errno));
    ::close(pipe_fds[0]);
    ::close(document);
    return 1;
  }
  g_child = child;
  if (g_cancelled != 0) kill(child, SIGKILL);

  Messages messages;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    messages.take(buffer, static_cast<std::size_t>(n));
  }
  messages.finish();
  ::close(pipe_fds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) continue;
  g_child = 0;

  const std::string name = job.script.empty() ? "<stdin>" : host::escaped(job.script);
  const std::string title = job.title.empty() ? name : job.title;
  int result = 1;
  if (g_cancelled != 0) {
    say("DEBUG", "psdrvtops: the job was cancelled; nothing was passed on");
  } else if (!WIFEXITED(status)) {
    messages.print("ERROR", name, title);
    say("ERROR", "psdrvtops: the job was not printed: psdrv was stopped by signal " +
                     std::to_string(WTERMSIG(status)));
  } else if (WEXITSTATUS(status) != host::kExitRan) {
    // psdrv's own message first: CUPS shows a job's first error as its state.
    messages.print("ERROR", name, title);
    say("ERROR", "psdrvtops: the job was not printed (psdrv ended with status " +
                     std::to_string(WEXITSTATUS(status)) + ")");
  } else if (::lseek(document, 0, SEEK_END) <= 0) {
    messages.print("ERROR", name, title);
    say("ERROR", "psdrvtops: the job was not printed: its script made no document (no open "
                 "workstation call opened one)");
  } else if (!pass_on(document)) {
    const int error = errno;
    if (g_cancelled == 0) {
      say("ERROR", std::string("psdrvtops: the document could not be passed on in full: ") +
                       std::strerror(error));
    }
  } else {
    messages.print("INFO", name, title);
    result = 0;
  }
  ::close(document);
  if (result != 0 && g_cancelled == 0) give_the_scheduler_the_message();
  return result;
}

}  // namespace psdrv::cups
