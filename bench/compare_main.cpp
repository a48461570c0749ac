// psdrv_compare: the figures of docs/performance.md in one run.
//
// For each workload it times, alternating round by round so that a noisy
// machine slows all of them alike:
//   driver  the workload's calls made in this process through the driver
//           entry, the document going to a file through the Linux services;
//   limit   the same number of bytes written to the same kind of file from a
//           prepared buffer in blocks of the output buffer's size (images: a
//           plain loop that writes the picture's pixels in hexadecimal);
//   end-to-end limit
//           the script read in psdrv's blocks and the document written in the
//           driver's, in one process: all that a host must do besides the calls;
//   psdrv   the psdrv program on the workload's call script;
//   start   psdrv on a script of open and close workstation alone;
//   cairo   cairo's PostScript surface drawing the vector drawing, setting the
//           graphic text, painting the pictures (psdrv_cairo).
// Then printing to PDF (port type 3 against psdrv and Ghostscript's
// pdfwrite one after the other) and many jobs at once (psdrv processes
// started together against the same jobs one after another, and the same
// jobs through the CUPS filter and a private scheduler). It prints
// ratios of the medians, the bytes each wrote and peak resident memory at 1x
// and 10x of the workload. With --work the scripts and documents are kept in
// that directory.
//
//   psdrv_compare [--rounds N] [--pdf-rounds N] [--only NAME,...] [--no-10x]
//                 [--no-pdf] [--no-jobs] [--jobs N] [--no-cups] [--cups-rounds N]
//                 [--times] [--work DIR]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "compare.h"
#include "runners.h"

namespace {

namespace fs = std::filesystem;
using namespace psdrv::bench;

constexpr char kUsage[] =
    "usage: psdrv_compare [--rounds N] [--pdf-rounds N] [--only NAME,...] [--no-10x] [--no-pdf]\n"
    "                     [--no-jobs] [--jobs N] [--no-cups] [--cups-rounds N] [--times] [--work DIR]";

Settings parse(int argc, char** argv) {
  Settings s;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--rounds" && has_value) {
      s.rounds = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--pdf-rounds" && has_value) {
      s.pdf_rounds = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--only" && has_value) {
      std::string list = argv[++i];
      for (std::size_t at = 0; at <= list.size();) {
        const std::size_t end = std::min(list.find(',', at), list.size());
        s.only.push_back(list.substr(at, end - at));
        at = end + 1;
      }
    } else if (arg == "--no-10x") {
      s.ten_times = false;
    } else if (arg == "--no-pdf") {
      s.pdf = false;
    } else if (arg == "--no-jobs") {
      s.jobs = false;
    } else if (arg == "--jobs" && has_value) {
      s.cores = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--no-cups") {
      s.cups = false;
    } else if (arg == "--cups-rounds" && has_value) {
      s.cups_rounds = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--times") {
      s.times = true;
    } else if (arg == "--work" && has_value) {
      s.work = argv[++i];
      s.keep = true;
    } else {
      throw std::runtime_error(kUsage);
    }
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--run") return run_launcher(argc, argv);
  if (argc > 1 && std::string(argv[1]) == "--spin") return run_spin(argc, argv);
  try {
    Settings settings = parse(argc, argv);
    bool own_work = false;
    if (settings.work.empty()) {
      const char* tmp = std::getenv("TMPDIR");
      std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/psdrv_compare_XXXXXX";
      if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a work directory");
      settings.work = pattern;
      own_work = true;
    }
    Place place;
    place.work = fs::absolute(settings.work);
    place.files = place.work / "files";
    fs::create_directories(place.files);
    // Documents are named relative to the work directory, as the driver's
    // output names must be short.
    fs::current_path(place.work);
    image_files(place.files.string());

    const OtherLoad load;
    std::printf("load average at the start: %.2f\n\n", OtherLoad::load_average());
    workload_section(settings, place);
    if (settings.pdf) pdf_section(settings, place);
    if (settings.jobs) jobs_section(settings, place);
    std::printf("\nother programs kept %.1f cores busy on average during the whole run "
                "(load average at the end: %.2f)\n",
                load.cores(), OtherLoad::load_average());
    fs::current_path("/");
    if (own_work) fs::remove_all(place.work);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "psdrv_compare: %s\n", e.what());
    return 2;
  }
}
