// psdrv_compare: the figures of docs/performance.md in one run.
//
// For each workload it times, alternating round by round so that a noisy
// machine slows all of them alike:
//   driver  the workload's calls made in this process through the driver
//           entry, the document going to a file through the Linux services;
//   limit   the same number of bytes written to the same kind of file from a
//           prepared buffer in blocks of the output buffer's size (images: a
//           plain loop that writes the picture's pixels in hexadecimal);
//   psdrv   the psdrv program on the workload's call script;
//   cairo   for the vector drawing, cairo's PostScript surface drawing it.
// It prints ratios of the medians, the bytes each wrote and psdrv's peak
// resident memory at 1x and 10x of the workload. With --work the scripts and
// documents are kept in that directory.
//
//   psdrv_compare [--rounds N] [--only NAME,...] [--no-10x] [--times] [--work DIR]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "runners.h"
#include "workloads.h"

namespace {

namespace fs = std::filesystem;
using namespace psdrv::bench;

struct Settings {
  int rounds = 7;
  std::vector<std::string> only;
  bool ten_times = true;
  bool times = false;  // also the medians in milliseconds
  std::string work;
  bool keep = false;   // the scripts and documents stay in the work directory
};

struct Figures {
  Workload workload{};
  double driver = 0, limit = 0, psdrv = 0, cairo = 0;  // medians, seconds
  std::uint64_t driver_bytes = 0, limit_bytes = 0, psdrv_bytes = 0, cairo_bytes = 0;
  long peak_1x = 0, peak_10x = 0, cairo_peak = 0;      // kilobytes
  bool psdrv_failed = false;
};

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string script_of(const fs::path& work, Workload workload, int scale, const std::string& output) {
  const fs::path path = work / (std::string(workload_name(workload)) + "-" + std::to_string(scale) + "x.calls");
  ScriptFile script(path.string());
  make_calls(workload, scale, output, script);
  return path.string();
}

std::vector<std::string> psdrv_command(const fs::path& drv, const fs::path& files, const std::string& script) {
  return {PSDRV_BINARY, "--driver-dir", drv.string(), "--drive", "E=" + files.string(), script};
}

Figures measure(const Settings& settings, const fs::path& work, const fs::path& files, Workload workload) {
  Figures f;
  f.workload = workload;
  const std::string name = workload_name(workload);
  const fs::path drv = workload_driver_dir(work.string(), workload);
  // In the work directory, the current one.
  const std::string entry_doc = name + "-entry.ps";
  const std::string limit_doc = name + "-limit.ps";
  const std::string psdrv_doc = name + "-psdrv.ps";
  const std::string cairo_doc = name + "-cairo.ps";

  CallList calls;
  make_calls(workload, 1, entry_doc, calls);
  const std::string script = script_of(work, workload, 1, psdrv_doc);

  std::vector<std::uint8_t> pixels;
  std::vector<std::uint8_t> document;
  if (is_image(workload)) pixels = picture_pixels(page_picture(picture_planes(workload)));

  std::vector<double> driver, limit, psdrv, cairo;
  for (int round = 0; round < settings.rounds; ++round) {
    fs::remove(entry_doc);
    settle(work.string());
    {
      EntryHost host(drv.string(), files.string());
      const double start = now_seconds();
      calls.replay(host);
      driver.push_back(now_seconds() - start);
    }
    settle(work.string());
    if (is_image(workload)) {
      limit.push_back(hex_loop(limit_doc, pixels, picture_planes(workload) > 1));
    } else {
      if (document.empty()) document = read_bytes(entry_doc);
      limit.push_back(write_blocks(limit_doc, document));
    }
    fs::remove(psdrv_doc);
    settle(work.string());
    const ProgramRun run = run_program(psdrv_command(drv, files, script), work.string());
    if (run.status != 0) f.psdrv_failed = true;
    psdrv.push_back(run.seconds);
    f.peak_1x = std::max(f.peak_1x, run.peak_kbytes);
#ifdef PSDRV_CAIRO_VECTOR
    if (workload == Workload::kVector) {
      settle(work.string());
      const ProgramRun peer = run_program({PSDRV_CAIRO_VECTOR, cairo_doc, "1"}, work.string());
      cairo.push_back(peer.seconds);
      f.cairo_peak = std::max(f.cairo_peak, peer.peak_kbytes);
    }
#endif
  }
  f.driver = median(driver);
  f.limit = median(limit);
  f.psdrv = median(psdrv);
  f.cairo = median(cairo);
  f.driver_bytes = file_size(entry_doc);
  f.limit_bytes = file_size(limit_doc);
  f.psdrv_bytes = file_size(psdrv_doc);
  f.cairo_bytes = file_size(cairo_doc);
  if (!settings.keep) {
    for (const std::string& doc : {entry_doc, limit_doc, psdrv_doc, cairo_doc}) fs::remove(doc);
  }

  if (settings.ten_times) {
    const std::string big_doc = name + "-10x.ps";
    const std::string big = script_of(work, workload, 10, big_doc);
    const ProgramRun run = run_program(psdrv_command(drv, files, big), work.string());
    if (run.status != 0) f.psdrv_failed = true;
    f.peak_10x = run.peak_kbytes;
    if (!settings.keep) {
      fs::remove(big);
      fs::remove(big_doc);
    }
  }
  if (!settings.keep) fs::remove(script);
  return f;
}

std::string megabytes(std::uint64_t bytes) {
  if (bytes == 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

std::string ratio(double a, double b) {
  if (a <= 0 || b <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", a / b);
  return text;
}

std::string kilobytes(long kb) {
  if (kb <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(kb) / 1024);
  return text;
}

void print(const std::vector<Figures>& all, const Settings& settings) {
  std::printf("PSDRV against the byte-sink limit and cairo: ratios of medians over %d alternating rounds\n\n",
              settings.rounds);
  std::printf("%-14s %8s %8s %8s %8s  %10s %10s %10s  %10s %10s\n", "workload", "driver/", "psdrv/",
              "cairo/", "cairo/", "bytes", "bytes", "bytes", "psdrv peak", "psdrv peak");
  std::printf("%-14s %8s %8s %8s %8s  %10s %10s %10s  %10s %10s\n", "", "limit", "limit", "psdrv",
              "driver", "driver", "limit", "cairo", "1x", "10x");
  for (const Figures& f : all) {
    std::printf("%-14s %8s %8s %8s %8s  %10s %10s %10s  %10s %10s%s\n", workload_name(f.workload),
                ratio(f.driver, f.limit).c_str(), ratio(f.psdrv, f.limit).c_str(),
                ratio(f.cairo, f.psdrv).c_str(), ratio(f.cairo, f.driver).c_str(),
                megabytes(f.driver_bytes).c_str(), megabytes(f.limit_bytes).c_str(),
                megabytes(f.cairo_bytes).c_str(), kilobytes(f.peak_1x).c_str(),
                kilobytes(f.peak_10x).c_str(),
                f.psdrv_failed ? "  (psdrv failed)"
                : f.psdrv_bytes != f.driver_bytes ? "  (psdrv wrote other bytes)"
                                                  : "");
  }
  std::printf("\ndriver: the calls through driver_entry in this process; limit: the same bytes (images:\n"
              "the picture's pixels in hex) written in 1024-byte blocks to the same kind of file;\n"
              "psdrv: the program on the call script; cairo: its PostScript surface on the vector drawing.\n");
  for (const Figures& f : all) {
    if (f.cairo > 0) std::printf("cairo's surface peak memory on the vector drawing: %s\n", kilobytes(f.cairo_peak).c_str());
  }
  if (!settings.times) return;
  std::printf("\nmedians in milliseconds (this machine, this run):\n");
  for (const Figures& f : all) {
    std::printf("%-14s driver %8.1f  limit %8.1f  psdrv %8.1f  cairo %8.1f\n", workload_name(f.workload),
                1e3 * f.driver, 1e3 * f.limit, 1e3 * f.psdrv, 1e3 * f.cairo);
  }
}

Settings parse(int argc, char** argv) {
  Settings s;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--rounds" && has_value) {
      s.rounds = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--only" && has_value) {
      std::string list = argv[++i];
      for (std::size_t at = 0; at <= list.size();) {
        const std::size_t end = std::min(list.find(',', at), list.size());
        s.only.push_back(list.substr(at, end - at));
        at = end + 1;
      }
    } else if (arg == "--no-10x") {
      s.ten_times = false;
    } else if (arg == "--times") {
      s.times = true;
    } else if (arg == "--work" && has_value) {
      s.work = argv[++i];
      s.keep = true;
    } else {
      throw std::runtime_error("usage: psdrv_compare [--rounds N] [--only NAME,...] [--no-10x] [--times] [--work DIR]");
    }
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--run") return run_launcher(argc, argv);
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
    const fs::path work = fs::absolute(settings.work);
    const fs::path files = work / "files";
    fs::create_directories(files);
    // Documents are named relative to the work directory, as the driver's
    // output names must be short.
    fs::current_path(work);
    image_files(files.string());

    std::vector<Figures> all;
    for (Workload workload : kWorkloads) {
      const std::string name = workload_name(workload);
      if (!settings.only.empty() && std::find(settings.only.begin(), settings.only.end(), name) == settings.only.end()) {
        continue;
      }
      std::fprintf(stderr, "psdrv_compare: %s\n", name.c_str());
      all.push_back(measure(settings, work, files, workload));
    }
    print(all, settings);
    fs::current_path("/");
    if (own_work) fs::remove_all(work);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "psdrv_compare: %s\n", e.what());
    return 2;
  }
}
