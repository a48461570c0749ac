// The fixture of the end-to-end tests of the psdrv program: every run
// happens in a fresh directory and in a session of its own, so the program
// has no terminal and answers alerts with their default button; every run
// has a time bound, after which the program is killed and the run reported
// as timed out, so that no test can hang.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace psdrv::host {

struct RunResult {
  int status = -1;          // the exit status; 128 + N for a signal N
  bool timed_out = false;   // killed at the time bound
  std::string out;          // standard output, when it went to the fixture's file
  std::string err;
  double cpu_seconds = 0;   // user and system time of the run
  double wall_seconds = 0;
};

struct RunOptions {
  std::string input;        // standard input
  int stdout_fd = -1;       // standard output instead of a file (a pipe, /dev/full)
  int stderr_fd = -1;       // standard error instead of a file (a pty); err stays empty
  double time_bound = 60;   // seconds
  // Environment variables set for the run ("PATH", "/nowhere").
  std::vector<std::pair<std::string, std::string>> environment;
  long file_size_limit = 0; // bytes: a disk that is full beyond them (RLIMIT_FSIZE); 0 none
  std::string program;      // the program run instead of psdrv (the CUPS filter)
  // A signal sent to psdrv once signal_when, asked every few milliseconds
  // with psdrv's process id, answers true; then again each time
  // again_when answers true, as long as it is given.
  int signal = 0;
  std::function<bool(pid_t)> signal_when;
  std::function<bool(pid_t)> again_when;
};

// The processes whose parent is `parent`, by the name the system shows
// (the first 15 characters of the program's name).
std::vector<pid_t> children_named(pid_t parent, const std::string& name);
// The processor time (user and system) a process has used, in seconds; 0
// when it is not there.
double cpu_seconds_of(pid_t pid);
// Whether a process runs: one killed and waiting to be reaped does not.
bool process_runs(pid_t pid);

std::string read_file(const std::filesystem::path& path);
// The names of the entries of a directory, in no particular order.
std::vector<std::string> file_names(const std::filesystem::path& dir);
void write_file(const std::filesystem::path& path, const std::string& text);
std::vector<std::string> split_lines(const std::string& text);
std::vector<std::string> split_words(const std::string& line);
// Line ends as the driver writes them: every LF of driver text leaves as CR LF.
std::string with_crlf(const std::string& text);

// Width and height from a PNG file's header; 0 x 0 when the file is none.
struct PngSize {
  unsigned width = 0;
  unsigned height = 0;
  bool operator==(const PngSize&) const = default;
};
PngSize png_size(const std::filesystem::path& path);

class PsdrvBinary : public ::testing::Test {
 protected:
  PsdrvBinary();
  ~PsdrvBinary() override;

  // Runs psdrv (or options.program) with args in the test directory.
  RunResult run(const std::vector<std::string>& args, const RunOptions& options);
  RunResult run(const std::vector<std::string>& args, const std::string& input = "") {
    RunOptions options;
    options.input = input;
    return run(args, options);
  }

  // A copy of the shipped driver files in dir_/name, for runs that change them.
  std::filesystem::path copy_driver_dir(const std::string& name = "drv");

  std::filesystem::path dir_;
  std::filesystem::path io_;
};

// A page with a few lines on it, shown; and the close.
inline const std::string kPage =
    "polyline pts=300,300,1275,900,2250,300\n"
    "update_workstation\n"
    "form_advance\n";
inline const std::string kClose = "close_workstation\n";

// The message lines of alert N as the shipped PRTRERR.STR words it and
// psdrv prints it on standard error: "    LINE\n" each, in order.
std::string shipped_alert_lines(int number);

// The open call that writes to a DOS file or device (port 0x0000), the name
// as the driver gets it, and the ones that use the first serial (0x0001) or
// parallel (0x0002) port.
std::string open_file_call(const std::string& name);
std::string open_port_call(int port_type);

}  // namespace psdrv::host
