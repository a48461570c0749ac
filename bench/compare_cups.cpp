// The jobs section's rows through CUPS: the jobs of the vector workload
// submitted at once to a private scheduler (the CUPS test's own,
// tests/cups/private_scheduler.h) whose queue runs the installed filter
// psdrvtops and CUPS's pstops and prints into a file (a file: device), as a
// print server takes them; the figure is the jobs it finishes per minute.
// A queue prints one job at a time, as CUPS runs its printers; the same
// jobs also go to a class of N such queues, which the scheduler runs side
// by side. The build is installed into a directory of its own first, as
// the CUPS test installs it. It needs root and Debian's cups; without them
// the rows say why they were not measured.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "compare.h"
#include "cups/private_scheduler.h"
#include "runners.h"
#include "support/process.h"

namespace psdrv::bench {

#if defined(PSDRV_CMAKE) && defined(PSDRV_BUILD_DIR)

namespace {

namespace fs = std::filesystem;

constexpr char kQueue[] = "psdrv";
constexpr char kClass[] = "psdrv-class";
constexpr char kPrinter[] = "drv:///sample.drv/generic.ppd";
constexpr int kInstallSeconds = 300;
constexpr int kRoundSeconds = 600;

// A queue printing into the scheduler's file of that name, a member of the
// class when one is named (lpadmin adds a printer to a class only once it
// exists).
std::string add_queue(const test::PrivateScheduler& scheduler, const std::string& name, const std::string& output,
                      const std::string& member_of = "") {
  test::ProcessResult r = scheduler.client({"lpadmin", "-p", name, "-E", "-v", scheduler.device(output), "-m",
                                            kPrinter, "-o", "printer-error-policy=abort-job"});
  if (r.exit_status == 0 && !member_of.empty()) r = scheduler.client({"lpadmin", "-p", name, "-c", member_of});
  return r.exit_status == 0 ? std::string() : "lpadmin failed: " + r.output;
}

// n jobs of the script submitted at once to the destination, each by an lp
// of its own, and waited for; seconds from the first submission until all
// have ended, or a reason why not all completed.
struct Round {
  double seconds = 0;
  std::string failure;
};

Round submit_at_once(const test::PrivateScheduler& scheduler, const std::string& destination, const std::string& script,
                     int n) {
  Round round;
  std::vector<int> ids(static_cast<std::size_t>(n), 0);
  std::vector<std::string> errors(ids.size());
  const double start = now_seconds();
  std::vector<std::thread> clients;
  for (std::size_t k = 0; k < ids.size(); ++k) {
    clients.emplace_back([&, k] { ids[k] = scheduler.submit({"-d", destination, script}, errors[k]); });
  }
  for (std::thread& client : clients) client.join();
  for (std::size_t k = 0; k < ids.size(); ++k) {
    if (ids[k] == 0) round.failure = errors[k];
  }
  if (!round.failure.empty()) return round;
  if (!scheduler.wait_for(destination, ids, kRoundSeconds)) {
    round.failure = "the jobs had not ended after " + std::to_string(kRoundSeconds) + " s";
    return round;
  }
  round.seconds = now_seconds() - start;
  const std::map<int, test::JobState> jobs = scheduler.jobs(destination);
  for (const int id : ids) {
    const auto job = jobs.find(id);
    if (job == jobs.end() || job->second.state != "completed") {
      round.failure = "job " + std::to_string(id) + " ended " +
                      (job == jobs.end() ? std::string("unseen") : job->second.state + ": " + job->second.message);
    }
  }
  return round;
}

}  // namespace

CupsFigures cups_jobs(const Settings& settings, int n, const std::string& script) {
  CupsFigures f;
  f.jobs = n;
  if (const std::optional<std::string> missing = test::scheduler_missing()) {
    f.not_measured = *missing;
    return f;
  }
  std::fprintf(stderr, "psdrv_compare: %d jobs at once through CUPS\n", n);
  // What the scheduler's user lp must read is readable to all.
  const mode_t mask = umask(022);
  const ScratchDir dir("psdrv_compare_cups");
  fs::permissions(dir.path(), fs::perms(0755));
  const fs::path prefix = fs::path(dir.path()) / "prefix";
  const test::ProcessResult install =
      test::run_process({PSDRV_CMAKE, "--install", PSDRV_BUILD_DIR, "--prefix", prefix.string()}, kInstallSeconds);
  if (install.exit_status != 0) {
    umask(mask);
    f.not_measured = "cmake --install failed: " + install.output;
    return f;
  }
  // The script where lp, which reads it, finds it whole.
  const fs::path job = fs::path(dir.path()) / "vector.calls";
  fs::copy_file(script, job);

  test::PrivateScheduler::Config config;
  config.name = "the benchmark's scheduler";
  config.filter = prefix / "lib/cups/filter/psdrvtops";
  config.mime_files = {prefix / "share/cups/mime/psdrv.types", prefix / "share/cups/mime/psdrv.convs"};
  test::PrivateScheduler scheduler(config);
  std::string error;
  if (const std::optional<std::string> failed = scheduler.start()) error = *failed;
  if (error.empty()) error = add_queue(scheduler, kQueue, "job.ps");
  for (int k = 0; k < n && error.empty(); ++k) {
    error = add_queue(scheduler, std::string(kQueue) + "-" + std::to_string(k), "job-" + std::to_string(k) + ".ps",
                      kClass);
  }
  for (const char* program : {"cupsenable", "cupsaccept"}) {
    if (!error.empty()) break;
    const test::ProcessResult r = scheduler.client({program, kClass});
    if (r.exit_status != 0) error = std::string(program) + " failed: " + r.output;
  }
  // One job first, which pays for what a scheduler does once.
  if (error.empty()) error = submit_at_once(scheduler, kQueue, job.string(), 1).failure;
  umask(mask);
  if (!error.empty()) {
    f.not_measured = error;
    return f;
  }

  std::vector<double> queue_times, class_times;
  for (int round = 0; round < settings.cups_rounds; ++round) {
    for (const char* destination : {kQueue, kClass}) {
      settle(dir.path());
      const Round done = submit_at_once(scheduler, destination, job.string(), n);
      if (!done.failure.empty()) {
        f.failed = true;
        f.failure = done.failure;
        continue;
      }
      (destination == std::string(kQueue) ? queue_times : class_times).push_back(done.seconds);
      // The spooled scripts and the job records go, so that no round pays
      // for the ones before.
      scheduler.client({"cancel", "-a", "-x"});
    }
  }
  const auto per_minute = [n](const std::vector<double>& times) {
    return times.empty() ? 0.0 : 60.0 * n / median(times);
  };
  f.queue_per_minute = per_minute(queue_times);
  f.class_per_minute = per_minute(class_times);
  return f;
}

#else

CupsFigures cups_jobs(const Settings&, int n, const std::string&) {
  CupsFigures f;
  f.jobs = n;
  f.not_measured = "psdrv_compare was built without the way to install the build";
  return f;
}

#endif

}  // namespace psdrv::bench
