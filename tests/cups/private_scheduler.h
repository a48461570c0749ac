// A CUPS scheduler of a test's own: cupsd with its own ServerRoot, spool,
// state, logs and filter directory in a fresh directory under /tmp, listening
// on a free port of 127.0.0.1 and on a socket in that directory, never on
// the system's. Its filter directory holds links to the system's filters and
// to the one the test gives (CUPS runs filters only from a directory that no
// one but root may change, and as its user lp, which must reach them), and
// its files may be given MIME files of their own. Clients (lp, lpadmin,
// lpstat, ipptool) reach it through CUPS_SERVER. The scheduler is stopped,
// and its directory removed, when the object goes; it also stops when the
// test program dies.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/process.h"

namespace psdrv::test {

// What the test machine lacks to run a private scheduler; none when it has
// everything (cupsd and its clients, pstops, the sample drivers, root).
std::optional<std::string> scheduler_missing();

struct JobState {
  std::string state;    // the job-state keyword: "completed", "processing-stopped", ...
  std::string message;  // job-printer-state-message
};

class PrivateScheduler {
 public:
  struct Config {
    std::string name = "cupsd";            // for messages
    std::filesystem::path filter;          // linked into the filter directory by its own name
    std::vector<std::filesystem::path> mime_files;  // copied into the ServerRoot
  };

  explicit PrivateScheduler(Config config);
  ~PrivateScheduler();
  PrivateScheduler(const PrivateScheduler&) = delete;
  PrivateScheduler& operator=(const PrivateScheduler&) = delete;

  // Makes the directories and configuration and starts cupsd; the reason
  // when it does not come up.
  std::optional<std::string> start();
  // Stops cupsd (SIGTERM, then SIGKILL) and whatever it left running.
  void stop();

  int port() const { return port_; }
  const std::filesystem::path& dir() const { return dir_; }
  // The file that a queue with the device file://.../out/NAME writes.
  std::filesystem::path output(const std::string& name) const { return dir_ / "out" / name; }
  std::string device(const std::string& name) const { return "file://" + output(name).string(); }

  // Runs a CUPS client program against this scheduler.
  ProcessResult client(std::vector<std::string> args, int timeout_seconds = 60) const;
  // Submits a job with lp; its job id, or 0 (with the lp's output in error).
  int submit(const std::vector<std::string>& lp_args, std::string& error) const;
  // The jobs of a queue, by id.
  std::map<int, JobState> jobs(const std::string& queue) const;
  // Waits until the jobs have ended (completed, stopped, aborted or
  // canceled); false when one has not by then.
  bool wait_for(const std::string& queue, const std::vector<int>& ids, int timeout_seconds) const;
  std::string error_log() const;

 private:
  std::optional<std::string> make_files();
  std::optional<std::string> start_on(int port);

  Config config_;
  std::filesystem::path dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace psdrv::test
