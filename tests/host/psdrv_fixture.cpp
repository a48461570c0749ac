#include "psdrv_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "alert_text.h"
#include "support/error_entries.h"

namespace psdrv::host {

namespace fs = std::filesystem;

namespace {

// The fields of /proc/PID/stat after the program's name: state, parent, ...
std::vector<std::string> stat_fields(pid_t pid, std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return {};
  const std::size_t open = line.find('(');
  const std::size_t close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return {};
  name = line.substr(open + 1, close - open - 1);
  return split_words(line.substr(close + 1));
}

}  // namespace

std::vector<pid_t> children_named(pid_t parent, const std::string& name) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string id = entry.path().filename().string();
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string shown;
    const std::vector<std::string> fields = stat_fields(static_cast<pid_t>(std::stol(id)), shown);
    if (fields.size() > 1 && std::stol(fields[1]) == parent && shown == name.substr(0, 15)) {
      found.push_back(static_cast<pid_t>(std::stol(id)));
    }
  }
  return found;
}

double cpu_seconds_of(pid_t pid) {
  std::string shown;
  const std::vector<std::string> fields = stat_fields(pid, shown);
  // utime and stime: fields 14 and 15 of the line, 12 and 13 after the name.
  if (fields.size() < 13) return 0;
  return static_cast<double>(std::stol(fields[11]) + std::stol(fields[12])) /
         static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool process_runs(pid_t pid) {
  std::string shown;
  const std::vector<std::string> fields = stat_fields(pid, shown);
  return !fields.empty() && fields[0] != "Z";
}

std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> file_names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  return names;
}

PngSize png_size(const fs::path& path) {
  const std::string data = read_file(path);
  if (data.size() < 24 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {};
  auto word = [&](std::size_t at) {
    unsigned value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(data[at + i]);
    return value;
  };
  return {word(16), word(20)};
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> split_words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream stream(line);
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

std::string with_crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string shipped_alert_lines(int number) {
  const std::optional<std::string> entry =
      test::error_entry(read_file(fs::path(PSDRV_SOURCE_DIR) / "driver" / "PRTRERR.STR"), number);
  if (!entry) return "(no entry " + std::to_string(number) + ")";
  std::string lines;
  for (const std::string& line : parse_alert_string(entry->substr(1)).lines) lines += "    " + line + "\n";
  return lines;
}

std::string open_file_call(const std::string& name) {
  std::string quoted_name;
  for (char c : name) {
    if (c == '\\' || c == '"') quoted_name += '\\';
    quoted_name += c;
  }
  return "open_workstation ctl6=1 int=1,1,1,1,1,1,1,1,1,2,0,0x0000,\"" + quoted_name + "\",0\n";
}

std::string open_port_call(int port_type) {
  return "open_workstation ctl6=1 int=1,1,1,1,1,1,1,1,1,2,0," + std::to_string(port_type) +
         ",0\n";
}

PsdrvBinary::PsdrvBinary() {
  char pattern[] = "/tmp/psdrv_host_test_XXXXXX";
  const char* made = mkdtemp(pattern);
  EXPECT_NE(made, nullptr);
  dir_ = made != nullptr ? made : "/tmp";
  io_ = dir_ / ".io";
  fs::create_directory(io_);
}

PsdrvBinary::~PsdrvBinary() {
  std::error_code error;
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, error);
  fs::remove_all(dir_, error);
}

fs::path PsdrvBinary::copy_driver_dir(const std::string& name) {
  const fs::path copy = dir_ / name;
  fs::create_directory(copy);
  for (const char* file : {"ps1.pre", "ps2.pre", "PRTRERR.STR", "POSTSCPT.CNF"}) {
    fs::copy_file(fs::path(PSDRV_SOURCE_DIR) / "driver" / file, copy / file);
  }
  return copy;
}

RunResult PsdrvBinary::run(const std::vector<std::string>& args, const RunOptions& options) {
  write_file(io_ / "stdin", options.input);
  std::vector<std::string> all = {options.program.empty() ? PSDRV_BINARY : options.program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string in_path = (io_ / "stdin").string();
  const std::string out_path = (io_ / "stdout").string();
  const std::string err_path = (io_ / "stderr").string();
  const std::string cwd = dir_.string();
  // The child's environment, made before the fork: ours, with the run's
  // variables in place of those of the same name.
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string entry = *variable;
    bool replaced = false;
    for (const auto& [name, value] : options.environment) {
      replaced = replaced || entry.rfind(name + "=", 0) == 0;
    }
    if (!replaced) environment.push_back(entry);
  }
  for (const auto& [name, value] : options.environment) environment.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();

  const pid_t pid = fork();
  if (pid == 0) {
    // A new session has no controlling terminal: /dev/tty cannot be opened.
    // It is also a process group of its own, which the time bound kills.
    setsid();
    signal(SIGPIPE, SIG_DFL);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    const int in = open(in_path.c_str(), O_RDONLY);
    const int out = options.stdout_fd >= 0
                        ? options.stdout_fd
                        : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = options.stderr_fd >= 0
                        ? options.stderr_fd
                        : open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    if (options.file_size_limit > 0) {
      // Writes beyond the limit fail as on a full disk, instead of killing
      // the program (an ignored signal stays ignored across exec).
      const rlimit limit{static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)};
      signal(SIGXFSZ, SIG_IGN);
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }

  RunResult result;
  if (pid < 0) return result;
  const auto deadline = start + std::chrono::duration<double>(options.time_bound);
  int status = 0;
  rusage usage{};
  bool signalled = false;
  for (;;) {
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (done < 0) return result;
    if (options.signal != 0) {
      const std::function<bool(pid_t)>& when = signalled ? options.again_when : options.signal_when;
      if (when && when(pid)) {
        kill(pid, options.signal);
        signalled = true;
      }
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      result.timed_out = true;
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      break;
    }
    const timespec pause{0, 5 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  result.wall_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (options.stdout_fd < 0) result.out = read_file(out_path);
  if (options.stderr_fd < 0) result.err = read_file(err_path);
  return result;
}

}  // namespace psdrv::host
