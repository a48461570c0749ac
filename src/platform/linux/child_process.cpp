#include "platform/linux/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

extern char** environ;

namespace psdrv {
namespace {

constexpr char kShell[] = "/bin/sh";

// Every signal that can be reset, for the child's defaults.
sigset_t resettable_signals() {
  sigset_t set;
  sigfillset(&set);
  sigdelset(&set, SIGKILL);
  sigdelset(&set, SIGSTOP);
  return set;
}

}  // namespace

pid_t spawn_child(const char* const* argv, int in_fd, int out_fd, int err_fd) {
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
  ready =
      ready && posix_spawnattr_setsigdefault(&attributes, &defaults) == 0 &&
      posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0;
  pid_t pid = -1;
  if (ready) {
    // posix_spawnp takes the arguments as char* const*: it does not change them.
    char* const* args = const_cast<char* const*>(argv);
    if (posix_spawnp(&pid, argv[0], &actions, &attributes, args, environ) != 0) pid = -1;
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

pid_t start_piped_command(const char* command, int& write_fd) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  const char* const argv[] = {kShell, "-c", command, nullptr};
  const pid_t pid = spawn_child(argv, fds[0], STDERR_FILENO, STDERR_FILENO);
  ::close(fds[0]);
  if (pid < 0 || fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK) != 0) {
    ::close(fds[1]);
    if (pid >= 0) wait_child(pid);
    return -1;
  }
  write_fd = fds[1];
  return pid;
}

int wait_child(pid_t pid) {
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, 0);
    if (done == pid) return status;
    if (done < 0 && errno != EINTR) return -1;
  }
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
