/*
 * Runs a child process with posix_spawn and collects its exit status and output. Standard output
 * and error go to two scratch files instead of pipes, so a child that prints a lot cannot block
 * while the parent only waits for it. The scratch files are made before the spawn, then read and
 * deleted once the wait is over.
 */
#include "run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>
#include <thread>

extern char** environ;

namespace psdrv::test {
namespace {

constexpr auto kTimeLimit = std::chrono::seconds(60);
constexpr auto kPollInterval = std::chrono::milliseconds(10);

// Reading also deletes the file, so each path can be taken once. A file that cannot be opened
// gives an empty string.
std::string take_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ::unlink(path.c_str());
  return text;
}

std::string scratch_file() {
  // mkstemp writes the final name over the X characters, so this must be a writable array. It also
  // creates the file, which is why the child's opens need no O_CREAT.
  char pattern[] = "/tmp/psdrv-run-XXXXXX";
  const int fd = ::mkstemp(pattern);
  if (fd < 0) return "";
  ::close(fd);
  return pattern;
}

// Polls because waitpid has no time limit of its own.
int wait_within_limit(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  int status = 0;
  while (true) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) return -1;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  // An exit with 3 gives 3; a death by signal 11 gives 139.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ProgramRun run_program(const std::vector<std::string>& argv, const std::string& cwd,
                       const std::vector<std::string>& env) {
  ProgramRun run;
  const std::string out_path = scratch_file();
  const std::string err_path = scratch_file();
  if (argv.empty() || out_path.empty() || err_path.empty()) return run;

  // The test's environment, with the given variables in place of its own.
  std::vector<std::string> environment = env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view inherited = *entry;
    // Names are compared whole: a given "A=1" displaces an inherited "A=0" but not "AB=2".
    const std::string_view name = inherited.substr(0, inherited.find('='));
    bool replaced = false;
    for (const std::string& given : env) {
      replaced = replaced || std::string_view(given).substr(0, given.find('=')) == name;
    }
    if (!replaced) environment.emplace_back(inherited);
  }
  // These pointers refer into the strings of environment, which must stay unchanged until the
  // spawn.
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (std::string& arg : args) argp.push_back(arg.data());
  argp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A new session has no controlling terminal: /dev/tty cannot be opened.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

  pid_t pid = 0;
  // posix_spawn returns its error number. On failure the status keeps its initial -1, and the
  // scratch files are still removed.
  const int error =
      posix_spawn(&pid, argp[0], &actions, &attributes, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error == 0) run.status = wait_within_limit(pid);
  run.out = take_file(out_path);
  run.err = take_file(err_path);
  return run;
}

}  // namespace psdrv::test
