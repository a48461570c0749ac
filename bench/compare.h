// The parts of psdrv_compare: its settings, the helpers its sections share,
// and the sections themselves, each measuring and printing its figures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "workloads.h"

namespace psdrv::bench {

struct Settings {
  int rounds = 7;
  int pdf_rounds = 5;
  std::vector<std::string> only;  // workloads; all when empty
  bool ten_times = true;
  bool times = false;  // also the medians in milliseconds
  bool pdf = true;     // the section on printing to PDF
  bool jobs = true;    // the section on many jobs at once
  int cores = 0;       // N of the jobs section; the machine's cores when 0
  bool cups = true;    // the jobs section's rows through CUPS
  int cups_rounds = 3;
  std::string work;
  bool keep = false;   // the scripts and documents stay in the work directory

  bool wanted(Workload workload) const;
};

// Where a run works: the work directory (the current one) and drive E
// (the image files).
struct Place {
  std::filesystem::path work;
  std::filesystem::path files;
};

double median(std::vector<double> values);

// Figures as the tables print them; "-" for none.
std::string ratio(double a, double b);
std::string megabytes(std::uint64_t bytes);
std::string kilobytes(long kb);

// Writes the call script of a workload into the work directory as
// NAME-SCALEx[-TAG].calls and returns its path.
std::string script_of(const Place& place, Workload workload, int scale, const std::string& output,
                      Port port = Port::kFile, const std::string& tag = "");
// psdrv on a script with the driver directory drv and drive E.
std::vector<std::string> psdrv_command(const Place& place, const std::filesystem::path& drv,
                                       const std::string& script);

// The jobs section's rows through the CUPS filter and a private scheduler:
// jobs per minute of n jobs submitted at once to one queue and to a class
// of n queues (compare_cups.cpp).
struct CupsFigures {
  int jobs = 0;
  std::string not_measured;  // why, when the rows could not be measured
  double queue_per_minute = 0, class_per_minute = 0;  // from the medians
  bool failed = false;       // a round's jobs did not all complete
  std::string failure;
};
CupsFigures cups_jobs(const Settings& settings, int n, const std::string& script);

// The sections: the workloads against their limits and cairo; printing to
// PDF; many jobs at once.
void workload_section(const Settings& settings, const Place& place);
void pdf_section(const Settings& settings, const Place& place);
void jobs_section(const Settings& settings, const Place& place);

}  // namespace psdrv::bench
