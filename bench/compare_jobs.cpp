// The jobs section of psdrv_compare: one psdrv process per job, as a print
// server runs them. N jobs of the vector workload (N the machine's cores,
// and 2N) are started together, each in a directory of its own, against N
// jobs run one after another; the figure is the throughput of the jobs
// together in single jobs' throughputs, whose goal is 0.8 N. The same is
// done with a reference job that only computes, as long as a psdrv job, to
// show how much of the processors the jobs could have on a shared machine.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "compare.h"
#include "runners.h"

namespace psdrv::bench {
namespace {

namespace fs = std::filesystem;

constexpr Workload kJobWorkload = Workload::kVector;

// A kind of job and its runs: one after another (the single job's time) and
// started together, N and 2N at once.
struct JobKind {
  explicit JobKind(std::vector<std::string> job) : command(std::move(job)) {}
  std::vector<std::string> command;
  std::vector<double> in_turn, together, twice;  // wall times of all the jobs
  bool failed = false;
};

void remove_documents(const std::vector<std::string>& directories, const std::string& document) {
  for (const std::string& directory : directories) fs::remove(fs::path(directory) / document);
}

// Iterations of the reference loop that take about as long as one job.
unsigned long long spin_iterations(const std::vector<std::string>& job, const std::string& directory,
                                   const std::string& document) {
  constexpr unsigned long long kTrial = 20'000'000;
  const std::vector<std::string> dirs = {directory};
  settle(directory);
  const double job_seconds = run_in_turn(job, dirs).seconds;
  remove_documents(dirs, document);
  const double trial = run_in_turn({"/proc/self/exe", "--spin", std::to_string(kTrial)}, dirs).seconds;
  return static_cast<unsigned long long>(static_cast<double>(kTrial) * job_seconds / std::max(trial, 1e-6));
}

}  // namespace

void jobs_section(const Settings& settings, const Place& place) {
  if (!settings.wanted(kJobWorkload)) return;
  const int n = settings.cores > 0 ? settings.cores : static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
  std::fprintf(stderr, "psdrv_compare: %d and %d jobs at once\n", n, 2 * n);
  const std::string document = "job.ps";
  const fs::path drv = workload_driver_dir(place.work.string(), kJobWorkload);
  const std::string script = script_of(place, kJobWorkload, 1, document, Port::kFile, "job");
  std::vector<std::string> directories;
  for (int k = 0; k < 2 * n; ++k) {
    const fs::path dir = place.work / "jobs" / ("job-" + std::to_string(k));
    fs::create_directories(dir);
    directories.push_back(dir.string());
  }
  const std::vector<std::string> first_n(directories.begin(), directories.begin() + n);

  JobKind psdrv(psdrv_command(place, drv, script));
  const unsigned long long iterations = spin_iterations(psdrv.command, directories[0], document);
  JobKind reference({"/proc/self/exe", "--spin", std::to_string(iterations)});

  const OtherLoad load;
  const double load_before = OtherLoad::load_average();
  for (int round = 0; round < settings.rounds; ++round) {
    for (JobKind* kind : {&psdrv, &reference}) {
      const struct {
        std::vector<double>& times;
        const std::vector<std::string>& dirs;
        bool at_once;
      } runs[] = {{kind->in_turn, first_n, false}, {kind->together, first_n, true}, {kind->twice, directories, true}};
      for (const auto& run : runs) {
        settle(place.work.string());
        const JobsRun done =
            run.at_once ? run_together(kind->command, run.dirs) : run_in_turn(kind->command, run.dirs);
        if (!done.all_succeeded) kind->failed = true;
        run.times.push_back(done.seconds);
        // Gone before the next sync, so that no run writes them to disk.
        remove_documents(run.dirs, document);
      }
    }
  }
  const double others = load.cores();
  // Through CUPS once the psdrv jobs are done, so that neither slows the other.
  const CupsFigures cups = settings.cups ? cups_jobs(settings, n, script) : CupsFigures{};

  std::printf("\nMany jobs at once: psdrv processes on the vector script, each in its own directory,\n"
              "started together; throughput in single jobs' throughputs (a single job's time from %d\n"
              "jobs one after another), medians over %d rounds; the goal is at least 0.8 N = %.1f.\n"
              "reference: a loop that only computes, as long as a psdrv job, run the same way.\n\n",
              n, settings.rounds, 0.8 * n);
  std::printf("%-34s %10s %10s %12s\n", "jobs at once", "psdrv", "reference", "psdrv/ref");
  // In single jobs' throughputs: jobs done per second against one job's.
  const auto throughput = [n](const JobKind& kind, const std::vector<double>& times, int jobs) {
    return jobs * (median(kind.in_turn) / n) / median(times);
  };
  const struct {
    std::string label;
    int jobs;
    std::vector<double> JobKind::*times;
  } rows[] = {{"1 (N one after another)", n, &JobKind::in_turn},
              {"N = " + std::to_string(n), n, &JobKind::together},
              {"2N = " + std::to_string(2 * n), 2 * n, &JobKind::twice}};
  for (const auto& row : rows) {
    const double p = throughput(psdrv, psdrv.*row.times, row.jobs);
    const double r = throughput(reference, reference.*row.times, row.jobs);
    std::printf("%-34s %10.2f %10.2f %12s%s\n", row.label.c_str(), p, r, ratio(p, r).c_str(),
                psdrv.failed || reference.failed ? "  (a job failed)" : "");
  }
  // Through the CUPS filter and a private scheduler: jobs per minute, beside
  // psdrv's own rate one job after another.
  std::printf("\nThrough the CUPS filter and a private scheduler: %d jobs submitted at once (an lp each)\n"
              "to one queue (a file: device), which prints one job at a time, and to a class of %d\n"
              "such queues; jobs finished per minute, medians over %d rounds.\n\n",
              n, n, settings.cups_rounds);
  std::printf("%-44s %12.0f\n", "psdrv alone, one job after another", 60.0 * n / median(psdrv.in_turn));
  if (!settings.cups) {
    std::printf("through CUPS: not measured (--no-cups)\n");
  } else if (!cups.not_measured.empty()) {
    std::printf("through CUPS: not measured: %s\n", cups.not_measured.c_str());
  } else {
    const auto row = [](const std::string& label, double per_minute) {
      if (per_minute > 0) {
        std::printf("%-44s %12.0f\n", label.c_str(), per_minute);
      } else {
        std::printf("%-44s %12s\n", label.c_str(), "-");
      }
    };
    row("through CUPS, one queue", cups.queue_per_minute);
    row("through CUPS, a class of " + std::to_string(n) + " queues", cups.class_per_minute);
    if (cups.failed) std::printf("(a round's jobs did not all complete: %s)\n", cups.failure.c_str());
  }
  std::printf("\nwhile the jobs ran, other programs kept %.1f cores busy on average (load average %.2f\n"
              "before, %.2f after)\n",
              others, load_before, OtherLoad::load_average());
  if (settings.times) {
    std::printf("one psdrv job %.1f ms; %d together %.1f ms; %d together %.1f ms\n", 1e3 * median(psdrv.in_turn) / n,
                n, 1e3 * median(psdrv.together), 2 * n, 1e3 * median(psdrv.twice));
  }
  if (!settings.keep) {
    fs::remove_all(place.work / "jobs");
    fs::remove(script);
  }
}

}  // namespace psdrv::bench
