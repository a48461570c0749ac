#include "runners.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "call_script.h"
#include "call_script_writer.h"
#include "core/call_arrays.h"
#include "core/limits.h"
#include "linux_services.h"
#include "platform/linux/linux_dos_files.h"

namespace psdrv::bench {

double now_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void settle(const std::string& directory) {
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  syncfs(fd);
  close(fd);
}

std::string workload_driver_dir(const std::string& work, Workload workload) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(work) / (std::string("drv-") + workload_name(workload));
  fs::create_directories(dir);
  for (const char* name : {"ps1.pre", "ps2.pre", "PRTRERR.STR"}) {
    fs::copy_file(fs::path(PSDRV_SOURCE_DRIVER_DIR) / name, dir / name,
                  fs::copy_options::overwrite_existing);
  }
  std::ofstream(dir / "POSTSCPT.CNF") << workload_settings(workload);
  return dir.string();
}

// --- CallList ----------------------------------------------------------------

void CallList::call(std::int16_t opcode, std::int16_t sub_function,
                    std::span<const std::int16_t> int_in, std::span<const std::int16_t> pts_in) {
  const auto at = static_cast<std::uint32_t>(words_.size());
  words_.insert(words_.end(), int_in.begin(), int_in.end());
  words_.insert(words_.end(), pts_in.begin(), pts_in.end());
  calls_.push_back({opcode, sub_function, at, static_cast<std::uint32_t>(int_in.size()),
                    at + static_cast<std::uint32_t>(int_in.size()),
                    static_cast<std::uint32_t>(pts_in.size())});
}

void CallList::replay(CallSink& sink) const {
  const std::span<const std::int16_t> words(words_);
  for (const Call& c : calls_) {
    sink.call(c.opcode, c.sub_function, words.subspan(c.int_at, c.int_count),
              words.subspan(c.pts_at, c.pts_count));
  }
}

// --- ScriptFile --------------------------------------------------------------

struct ScriptFile::Impl {
  std::ofstream file;
  script::ScriptCall call;
};

ScriptFile::ScriptFile(const std::string& path) : impl_(std::make_unique<Impl>()) {
  impl_->file.open(path, std::ios::binary | std::ios::trunc);
  if (!impl_->file) throw std::runtime_error("cannot write " + path);
}

ScriptFile::~ScriptFile() = default;

void ScriptFile::call(std::int16_t opcode, std::int16_t sub_function,
                      std::span<const std::int16_t> int_in, std::span<const std::int16_t> pts_in) {
  script::ScriptCall& c = impl_->call;
  c.opcode = opcode;
  c.sub_function = sub_function;
  c.int_in.assign(int_in.begin(), int_in.end());
  c.pts_in.assign(pts_in.begin(), pts_in.end());
  impl_->file << script::format_script_line(c) << '\n';
}

// --- EntryHost ---------------------------------------------------------------

namespace {

// Alerts answered with their default button, as psdrv does without a terminal.
class DefaultAnswers final : public AlertService {
 public:
  void show(AlertBlock& block) override { block.int_out[0] = block.int_in[0]; }
};

}  // namespace

struct EntryHost::Impl {
  DefaultAnswers alerts;
  host::LinuxServices services;
  std::array<std::int16_t, kIntOutWords> int_out{};
  std::array<std::int16_t, 2 * kPtsOutPoints> pts_out{};
};

EntryHost::EntryHost(const std::string& driver_dir, const std::string& files_dir)
    : impl_(std::make_unique<Impl>()) {
  if (auto error = impl_->services.map_driver_dir(driver_dir)) throw std::runtime_error(*error);
  if (auto error = impl_->services.map_drive('E', files_dir)) throw std::runtime_error(*error);
  impl_->services.load(3, impl_->alerts);
}

EntryHost::~EntryHost() { impl_->services.unload(); }

void EntryHost::call(std::int16_t opcode, std::int16_t sub_function,
                     std::span<const std::int16_t> int_in, std::span<const std::int16_t> pts_in) {
  // The input arrays are handed over where the call list holds them, as a
  // host hands over its own: the driver copies what the counts say.
  Impl& h = *impl_;
  const std::size_t words = std::min(int_in.size(), kMaxIntIn);
  const std::size_t point_words = std::min(pts_in.size(), 2 * kMaxPtsIn);
  std::array<std::int16_t, kControlWords> control{};
  control[kCtlOpcode] = opcode;
  control[kCtlPtsInCount] = static_cast<std::int16_t>(point_words / 2);
  control[kCtlIntInCount] = static_cast<std::int16_t>(words);
  control[kCtlSubFunction] = sub_function;
  control[kCtlHandle] = 1;
  const ParamBlock block{control.data(), int_in.data(), pts_in.data(), h.int_out.data(), h.pts_out.data()};
  h.services.call(block);
}

// --- the limits --------------------------------------------------------------

namespace {

// A new file through the driver's file service, taking blocks of the output
// buffer's size.
class BlockFile {
 public:
  explicit BlockFile(const std::string& path) {
    handle_ = files_.create(path.c_str());
    if (handle_ == 0) throw std::runtime_error("cannot create " + path);
  }
  ~BlockFile() { close(); }
  void close() {
    if (handle_ == 0) return;
    flush();
    files_.close(handle_);
    handle_ = 0;
  }
  void put(std::uint8_t byte) {
    block_[count_++] = byte;
    if (count_ == block_.size()) flush();
  }
  void flush() {
    if (count_ != 0) files_.write(handle_, block_.data(), static_cast<std::uint16_t>(count_));
    count_ = 0;
  }

 private:
  LinuxDosFiles files_;
  std::uint16_t handle_ = 0;
  std::array<std::uint8_t, kOutBufferSize> block_{};
  std::size_t count_ = 0;
};

}  // namespace

double write_blocks(const std::string& path, std::span<const std::uint8_t> bytes) {
  LinuxDosFiles files;
  std::filesystem::remove(path);
  const double start = now_seconds();
  const std::uint16_t handle = files.create(path.c_str());
  if (handle == 0) throw std::runtime_error("cannot create " + path);
  for (std::size_t at = 0; at < bytes.size(); at += kOutBufferSize) {
    const std::size_t n = std::min<std::size_t>(kOutBufferSize, bytes.size() - at);
    files.write(handle, bytes.data() + at, static_cast<std::uint16_t>(n));
  }
  files.close(handle);
  return now_seconds() - start;
}

std::vector<std::uint8_t> picture_pixels(const encoder::PlanePicture& picture) {
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < picture.height(); ++y) {
    if (picture.planes() == 1) {
      pixels.insert(pixels.end(), picture.line(0, y), picture.line(0, y) + picture.line_bytes());
    } else {
      for (int x = 0; x < picture.width(); ++x) {
        pixels.push_back(static_cast<std::uint8_t>(picture.grey(x, y)));
      }
    }
  }
  return pixels;
}

double hex_loop(const std::string& path, std::span<const std::uint8_t> pixels, bool samples) {
  static constexpr char kHex[] = "0123456789abcdef";
  // The last round's file goes before the clock starts, as in write_blocks.
  std::filesystem::remove(path);
  const double start = now_seconds();
  BlockFile file(path);
  for (const std::uint8_t p : pixels) {
    if (!samples) file.put(static_cast<std::uint8_t>(kHex[p >> 4]));
    file.put(static_cast<std::uint8_t>(kHex[p & 15]));
  }
  file.close();
  return now_seconds() - start;
}

double end_to_end_limit(const std::string& script, const std::string& input, const std::string& path,
                        std::span<const std::uint8_t> document) {
  // psdrv's block of the script, and the driver's of an image file.
  constexpr std::size_t kScriptBlock = 1 << 16;
  std::vector<std::uint8_t> block(kScriptBlock);
  std::filesystem::remove(path);
  const double start = now_seconds();
  const int script_fd = open(script.c_str(), O_RDONLY);
  if (script_fd < 0) throw std::runtime_error("cannot read " + script);
  const auto script_size = static_cast<std::size_t>(std::max<off_t>(1, lseek(script_fd, 0, SEEK_END)));
  lseek(script_fd, 0, SEEK_SET);
  LinuxDosFiles files;
  if (!input.empty()) {
    const std::uint16_t in = files.open(input.c_str(), kOpenRead);
    if (in == 0) throw std::runtime_error("cannot read " + input);
    while (files.read(in, block.data(), static_cast<std::uint16_t>(kImageBlockSize)) > 0) {
    }
    files.close(in);
  }
  const std::uint16_t out = files.create(path.c_str());
  if (out == 0) throw std::runtime_error("cannot create " + path);
  std::size_t read_so_far = 0, written = 0;
  for (ssize_t n; (n = read(script_fd, block.data(), block.size())) > 0;) {
    read_so_far += static_cast<std::size_t>(n);
    const std::size_t due = std::min(document.size(), document.size() * read_so_far / script_size);
    for (; written + kOutBufferSize <= due; written += kOutBufferSize) {
      files.write(out, document.data() + written, static_cast<std::uint16_t>(kOutBufferSize));
    }
  }
  close(script_fd);
  for (; written < document.size(); written += kOutBufferSize) {
    const std::size_t n = std::min<std::size_t>(kOutBufferSize, document.size() - written);
    files.write(out, document.data() + written, static_cast<std::uint16_t>(n));
  }
  files.close(out);
  return now_seconds() - start;
}

// --- programs ----------------------------------------------------------------

ProgramRun run_program(const std::vector<std::string>& argv, const std::string& directory) {
  std::vector<std::string> launch = {"/proc/self/exe", "--run", directory};
  launch.insert(launch.end(), argv.begin(), argv.end());
  std::vector<char*> args;
  for (std::string& a : launch) args.push_back(a.data());
  args.push_back(nullptr);
  int report[2];
  if (pipe(report) != 0) throw std::runtime_error("cannot make a pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, report[1], 1);
  posix_spawn_file_actions_addclose(&actions, report[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(report[1]);
  if (spawned != 0) {
    close(report[0]);
    throw std::runtime_error("cannot start the launcher");
  }
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(report[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ProgramRun run;
  if (std::sscanf(text.c_str(), "%lf %ld %d", &run.seconds, &run.peak_kbytes, &run.status) != 3) {
    throw std::runtime_error("the launcher did not report on " + argv[0]);
  }
  return run;
}

int run_launcher(int argc, char** argv) {
  if (argc < 4) return 2;
  const char* directory = argv[2];
  char** program = argv + 3;
  const double start = now_seconds();
  const pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    if (chdir(directory) != 0) _exit(126);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
    }
    execv(program[0], program);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return 2;
  const double seconds = now_seconds() - start;
  std::printf("%.6f %ld %d\n", seconds, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return 0;
}

// --- jobs ----------------------------------------------------------------

namespace {

pid_t start_job(const std::vector<std::string>& argv, const std::string& directory) {
  std::vector<char*> args;
  std::vector<std::string> copy = argv;
  for (std::string& a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + argv[0]);
  return pid;
}

bool ended_well(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

JobsRun run_together(const std::vector<std::string>& argv, const std::vector<std::string>& directories) {
  JobsRun run;
  std::vector<pid_t> pids;
  const double start = now_seconds();
  for (const std::string& directory : directories) pids.push_back(start_job(argv, directory));
  for (const pid_t pid : pids) run.all_succeeded = ended_well(pid) && run.all_succeeded;
  run.seconds = now_seconds() - start;
  return run;
}

JobsRun run_in_turn(const std::vector<std::string>& argv, const std::vector<std::string>& directories) {
  JobsRun run;
  const double start = now_seconds();
  for (const std::string& directory : directories) {
    run.all_succeeded = ended_well(start_job(argv, directory)) && run.all_succeeded;
  }
  run.seconds = now_seconds() - start;
  return run;
}

int run_spin(int argc, char** argv) {
  if (argc < 3) return 2;
  const unsigned long long iterations = std::strtoull(argv[2], nullptr, 10);
  std::uint64_t x = 1;
  for (unsigned long long i = 0; i < iterations; ++i) x = x * 6364136223846793005ULL + 1442695040888963407ULL;
  // The result decides the status, so the loop cannot be dropped.
  return x == 42 ? 1 : 0;
}

namespace {

double machine_busy_seconds() {
  // The first line of /proc/stat: user nice system idle iowait irq softirq
  // steal ..., in clock ticks; busy is all but idle and iowait.
  std::ifstream stat("/proc/stat");
  std::string cpu;
  long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
  stat >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
  return static_cast<double>(user + nice + system + irq + softirq + steal) /
         static_cast<double>(sysconf(_SC_CLK_TCK));
}

double own_seconds() {
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  double total = 0;
  for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage usage{};
    getrusage(who, &usage);
    total += seconds(usage.ru_utime) + seconds(usage.ru_stime);
  }
  return total;
}

}  // namespace

OtherLoad::OtherLoad() : start_(now_seconds()), busy_(machine_busy_seconds()), own_(own_seconds()) {}

double OtherLoad::cores() const {
  const double wall = now_seconds() - start_;
  if (wall <= 0) return 0;
  return std::max(0.0, (machine_busy_seconds() - busy_) - (own_seconds() - own_)) / wall;
}

double OtherLoad::load_average() {
  std::ifstream file("/proc/loadavg");
  double one = 0;
  file >> one;
  return one;
}

ScratchDir::ScratchDir(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a work directory");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::uint8_t> read_bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::uint64_t file_size(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

}  // namespace psdrv::bench
