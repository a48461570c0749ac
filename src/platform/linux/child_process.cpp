#include "platform/linux/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <time.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>

extern char** environ;

namespace psdrv {
namespace {

constexpr char kShell[] = "/bin/sh";
// How often a wait for a child looks again, and how long a child that was
// asked to end (SIGTERM) is given before it is killed.
constexpr long kChildPollNanoseconds = 10L * 1000 * 1000;
constexpr int kTermMilliseconds = 1000;

// Every signal that can be reset, for the child's defaults.
sigset_t resettable_signals() {
  sigset_t set;
  sigfillset(&set);
  sigdelset(&set, SIGKILL);
  sigdelset(&set, SIGSTOP);
  return set;
}

}  // namespace

pid_t spawn_child(const char* const* argv, int in_fd, int out_fd, int err_fd,
                  const ChildOptions& options) {
  if (argv == nullptr || argv[0] == nullptr) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return -1;
  }
  bool ready = true;
  const int targets[3] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
  const int sources[3] = {in_fd, out_fd, err_fd};
  for (int i = 0; i < 3; ++i) {
    if (sources[i] != targets[i]) {
      ready = ready && posix_spawn_file_actions_adddup2(&actions, sources[i], targets[i]) == 0;
    }
  }
  // Descriptors of ours that are not closed on exec (a library's) stay out.
  ready = ready && posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0;
  const sigset_t defaults = resettable_signals();
  sigset_t none;
  sigemptyset(&none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (options.own_group) {
    flags = static_cast<short>(flags | POSIX_SPAWN_SETPGROUP);
    ready = ready && posix_spawnattr_setpgroup(&attributes, 0) == 0;
  }
  ready = ready && posix_spawnattr_setsigdefault(&attributes, &defaults) == 0 &&
          posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
          posix_spawnattr_setflags(&attributes, flags) == 0;
  pid_t pid = -1;
  if (ready) {
    // posix_spawnp takes the arguments as char* const*: it does not change them.
    char* const* args = const_cast<char* const*>(argv);
    char* const* env = options.environment != nullptr
                           ? const_cast<char* const*>(options.environment)
                           : environ;
    if (posix_spawnp(&pid, argv[0], &actions, &attributes, args, env) != 0) pid = -1;
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

bool start_piped_command(const char* command, PipedCommand& started) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  const char* const argv[] = {kShell, "-c", command, nullptr};
  ChildOptions options;
  options.own_group = true;
  const pid_t pid = spawn_child(argv, fds[0], STDERR_FILENO, STDERR_FILENO, options);
  if (pid < 0 || fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK) != 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    if (pid >= 0) end_child_group(pid);
    return false;
  }
  started.pid = pid;
  started.write_fd = fds[1];
  started.unread_fd = fds[0];
  return true;
}

int bytes_unread(int pipe_fd) {
  int unread = 0;
  return ioctl(pipe_fd, FIONREAD, &unread) == 0 ? unread : -1;
}

int wait_child(pid_t pid) {
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, 0);
    if (done == pid) return status;
    if (done < 0 && errno != EINTR) return -1;
  }
}

bool child_ended(pid_t pid, int& status) {
  int got = 0;
  pid_t done = -1;
  do {
    done = waitpid(pid, &got, WNOHANG);
  } while (done < 0 && errno == EINTR);
  if (done == pid) {
    status = got;
    return true;
  }
  if (done < 0) {  // no such child: nothing is left to wait for
    status = -1;
    return true;
  }
  return false;
}

bool wait_child_for(pid_t pid, int limit_ms, const std::function<bool()>& stop, int& status) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (child_ended(pid, status)) return true;
    if (stop && stop()) return false;
    if (limit_ms >= 0 && std::chrono::steady_clock::now() - start >=
                             std::chrono::milliseconds(limit_ms)) {
      return false;
    }
    // A signal cuts the pause short, so an interrupt is seen at once.
    const timespec pause{0, kChildPollNanoseconds};
    nanosleep(&pause, nullptr);
  }
}

int end_child_group(pid_t pid) {
  kill(-pid, SIGTERM);
  // The child is left unreaped until its group is killed too: until then its
  // id cannot be taken by another process, nor its group's.
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 &&
        errno != EINTR) {
      break;
    }
    if (info.si_pid == pid) break;
    if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(kTermMilliseconds)) {
      break;
    }
    const timespec pause{0, kChildPollNanoseconds};
    nanosleep(&pause, nullptr);
  }
  // Whatever still runs in the group (what the child started, or the child
  // itself after a second) is killed.
  kill(-pid, SIGKILL);
  return wait_child(pid);
}

bool child_succeeded(int wait_status) {
  return wait_status >= 0 && WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0;
}

std::string describe_child_end(int wait_status) {
  if (wait_status < 0) return "could not be waited for";
  if (WIFEXITED(wait_status))
    return "exited with status " + std::to_string(WEXITSTATUS(wait_status));
  if (WIFSIGNALED(wait_status))
    return "was killed by signal " + std::to_string(WTERMSIG(wait_status));
  return "ended";
}

std::string find_in_path(const char* name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr || name == nullptr || name[0] == '\0') return {};
  std::string_view rest = path;
  while (true) {
    const std::size_t colon = rest.find(':');
    std::string_view directory = rest.substr(0, colon);
    // An empty entry is the current directory, as the shell takes it.
    std::string candidate = directory.empty() ? std::string(".") : std::string(directory);
    candidate += '/';
    candidate += name;
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return {};
}

}  // namespace psdrv
