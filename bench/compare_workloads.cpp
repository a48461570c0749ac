// The workload section of psdrv_compare: each workload through the driver,
// its two limits, psdrv and cairo, alternating round by round.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "compare.h"
#include "runners.h"

namespace psdrv::bench {
namespace {

namespace fs = std::filesystem;

// One row of both tables, filled by measure. The cairo bytes, peak and failure flag describe its
// runs only where cairo_command gave a command.
struct Figures {
  Workload workload{};
  // medians, seconds
  double driver = 0, limit = 0, end_to_end = 0, psdrv = 0, start = 0, cairo = 0;
  std::uint64_t driver_bytes = 0, limit_bytes = 0, psdrv_bytes = 0, cairo_bytes = 0;
  long peak_1x = 0, peak_10x = 0, cairo_peak = 0;  // kilobytes
  // A failed start run or tenfold run also sets psdrv_failed, so the flag covers more than the 1x
  // runs.
  bool psdrv_failed = false, cairo_failed = false;
};

// cairo drawing the workload into document; nothing where it has no peer
// (line-printer text) or the peer was not built.
std::vector<std::string> cairo_command(const Place& place, Workload workload, const std::string& document) {
#ifdef PSDRV_CAIRO
  switch (workload) {
    case Workload::kVector: return {PSDRV_CAIRO, "vector", document, "1"};
    case Workload::kGraphicText:
      // Without the font directory the workload counts as having no peer, instead of being shown
      // as a failed cairo run.
      if (!fs::is_directory(PSDRV_URW_DIR)) return {};
      return {PSDRV_CAIRO, "graphic-text", document, PSDRV_URW_DIR, "1"};
    case Workload::kAlphaText: return {};
    case Workload::kImageFast:
    case Workload::kImageCompact:
    case Workload::kImageGrey:
      return {PSDRV_CAIRO, "image", document, (place.files / peer_picture_name(workload)).string(), "1"};
  }
#else
  (void)place, (void)workload, (void)document;
#endif
  return {};
}

// The file the driver reads besides the script: the image file.
std::string input_of(const Place& place, Workload workload) {
  if (!is_image(workload)) return "";
  // One plane picks PAGE1.IMG and any other number PAGE4.IMG. The pixels of the limit loop are
  // chosen by the same plane count, so both sides work on the same kind of picture.
  return (place.files / (picture_planes(workload) == 1 ? "PAGE1.IMG" : "PAGE4.IMG")).string();
}

// Runs one workload in every way, in a fixed order within each round. The driver comes first
// because the document it writes is the buffer that both limits write afterwards. The document
// names are relative, so the current directory must be the work directory.
Figures measure(const Settings& settings, const Place& place, Workload workload) {
  Figures f;
  f.workload = workload;
  const std::string name = workload_name(workload);
  const fs::path drv = workload_driver_dir(place.work.string(), workload);
  // In the work directory, the current one.
  const std::string entry_doc = name + "-entry.ps";
  const std::string limit_doc = name + "-limit.ps";
  const std::string end_to_end_doc = name + "-e2e.ps";
  const std::string psdrv_doc = name + "-psdrv.ps";
  const std::string start_doc = name + "-start.ps";
  const std::string cairo_doc = name + "-cairo.ps";

  CallList calls;
  // The calls are built once, ahead of the rounds, so the driver's time is that of replaying them
  // and not of making them.
  make_calls(workload, 1, entry_doc, calls);
  const std::string script = script_of(place, workload, 1, psdrv_doc);
  const std::string start_script = (place.work / (name + "-start.calls")).string();
  {
    // The inner block ends the script object's life here, before any psdrv run reads the script.
    ScriptFile start(start_script);
    make_empty_calls(start_doc, start);
  }
  const std::vector<std::string> cairo = cairo_command(place, workload, cairo_doc);
  const std::string input = input_of(place, workload);

  std::vector<std::uint8_t> pixels;
  std::vector<std::uint8_t> document;
  // Unpacked once outside the timed part, so the image limit measures only the writing loop. For
  // other workloads the buffer stays empty and is not used.
  if (is_image(workload)) pixels = picture_pixels(page_picture(picture_planes(workload)));

  std::vector<double> driver, limit, end_to_end, psdrv, start, peer;
  for (int round = 0; round < settings.rounds; ++round) {
    fs::remove(entry_doc);
    settle(place.work.string());
    {
      // The host is set up before the clock is read and torn down after the time is taken, so
      // neither counts. The block also ends its life before the document is read back or the next
      // program starts.
      EntryHost host(drv.string(), place.files.string());
      const double begin = now_seconds();
      calls.replay(host);
      driver.push_back(now_seconds() - begin);
    }
    // Read in the first round and kept: later rounds write the same bytes from memory, and the
    // reading falls outside every timed part.
    if (document.empty()) document = read_bytes(entry_doc);
    settle(place.work.string());
    if (is_image(workload)) {
      // Images do not use the driver's document for this limit but turn the pixels into
      // hexadecimal as they go; the last argument tells the loop whether the picture has more than
      // one plane.
      limit.push_back(hex_loop(limit_doc, pixels, picture_planes(workload) > 1));
    } else {
      limit.push_back(write_blocks(limit_doc, document));
    }
    settle(place.work.string());
    // Unlike the limit above, this one writes the driver's document for images as well, after
    // reading the script and the image file.
    end_to_end.push_back(end_to_end_limit(script, input, end_to_end_doc, document));
    fs::remove(psdrv_doc);
    settle(place.work.string());
    const ProgramRun run = run_program(psdrv_command(place, drv, script), place.work.string());
    if (run.status != 0) f.psdrv_failed = true;
    psdrv.push_back(run.seconds);
    // The largest of all rounds, not a median. The start runs below are left out of it.
    f.peak_1x = std::max(f.peak_1x, run.peak_kbytes);
    fs::remove(start_doc);
    settle(place.work.string());
    const ProgramRun bare = run_program(psdrv_command(place, drv, start_script), place.work.string());
    if (bare.status != 0) f.psdrv_failed = true;
    start.push_back(bare.seconds);
    // An empty command means no peer: nothing is run and no time is recorded.
    if (!cairo.empty()) {
      settle(place.work.string());
      const ProgramRun other = run_program(cairo, place.work.string());
      if (other.status != 0) f.cairo_failed = true;
      peer.push_back(other.seconds);
      f.cairo_peak = std::max(f.cairo_peak, other.peak_kbytes);
    }
  }
  f.driver = median(driver);
  f.limit = median(limit);
  f.end_to_end = median(end_to_end);
  f.psdrv = median(psdrv);
  f.start = median(start);
  f.cairo = median(peer);
  // Sizes of the last round's files, taken before the clean-up removes them.
  f.driver_bytes = file_size(entry_doc);
  f.limit_bytes = file_size(limit_doc);
  f.psdrv_bytes = file_size(psdrv_doc);
  f.cairo_bytes = file_size(cairo_doc);
  if (!settings.keep) {
    // The list can name the cairo document even where cairo never ran, because removing a missing
    // file is no error.
    for (const std::string& doc : {entry_doc, limit_doc, end_to_end_doc, psdrv_doc, start_doc, cairo_doc}) {
      fs::remove(doc);
    }
    fs::remove(start_script);
  }

  // One run for its peak memory alone. Its time is not used, so the disk is not settled first as
  // in the rounds.
  if (settings.ten_times) {
    const std::string big_doc = name + "-10x.ps";
    const std::string big = script_of(place, workload, 10, big_doc);
    const ProgramRun run = run_program(psdrv_command(place, drv, big), place.work.string());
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

// The first remark that applies wins. Failures come before the byte comparison because a run that
// broke off may also have left a shorter document, and the failure is the more useful thing to
// say.
const char* remark(const Figures& f) {
  if (f.psdrv_failed) return "  (psdrv failed)";
  if (f.cairo_failed) return "  (cairo failed)";
  // Both were given the same workload at 1x, so their documents should be equally long. Only the
  // sizes are compared, not the contents.
  if (f.psdrv_bytes != f.driver_bytes) return "  (psdrv wrote other bytes)";
  return "";
}

void print(const std::vector<Figures>& all, const Settings& settings) {
  std::printf("PSDRV against its limits and cairo: ratios of medians over %d alternating rounds\n\n",
              settings.rounds);
  std::printf("%-14s %8s %8s %8s %8s %8s %8s\n", "workload", "driver/", "psdrv/", "psdrv/", "start/",
              "cairo/", "cairo/");
  std::printf("%-14s %8s %8s %8s %8s %8s %8s\n", "", "limit", "limit", "e2e lim", "psdrv", "psdrv",
              "driver");
  // Each ratio is the first name's median over the second's: a driver at 12 ms against a limit of
  // 10 ms is 1.2, and cairo/psdrv above 1 means cairo took longer. The arguments must keep the
  // order of the two heading lines.
  for (const Figures& f : all) {
    std::printf("%-14s %8s %8s %8s %8s %8s %8s%s\n", workload_name(f.workload), ratio(f.driver, f.limit).c_str(),
                ratio(f.psdrv, f.limit).c_str(), ratio(f.psdrv, f.end_to_end).c_str(),
                ratio(f.start, f.psdrv).c_str(), ratio(f.cairo, f.psdrv).c_str(),
                ratio(f.cairo, f.driver).c_str(), remark(f));
  }
  std::printf("\n%-14s %10s %10s %10s  %10s %10s %10s\n", "workload", "bytes", "bytes", "bytes",
              "psdrv peak", "psdrv peak", "cairo peak");
  std::printf("%-14s %10s %10s %10s  %10s %10s %10s\n", "", "driver", "limit", "cairo", "1x", "10x", "1x");
  for (const Figures& f : all) {
    std::printf("%-14s %10s %10s %10s  %10s %10s %10s\n", workload_name(f.workload),
                megabytes(f.driver_bytes).c_str(), megabytes(f.limit_bytes).c_str(),
                megabytes(f.cairo_bytes).c_str(), kilobytes(f.peak_1x).c_str(),
                kilobytes(f.peak_10x).c_str(), kilobytes(f.cairo_peak).c_str());
  }
  std::printf(
      "\ndriver: the calls through driver_entry in this process; limit: the same bytes (images:\n"
      "the picture's pixels in hex) written in 1024-byte blocks to the same kind of file;\n"
      "e2e lim: the script read in 64 KiB blocks (and the image file in 511-byte ones) and the\n"
      "document written in 1024-byte blocks, in one process; psdrv: the program on the call\n"
      "script; start: psdrv on open and close workstation alone; cairo: its PostScript surface\n"
      "drawing the same shapes, setting the same lines in the URW fonts, painting the same pixels.\n");
  // The ratios are meant to carry over between machines better than times do, so the times come
  // only on request and are labelled as this run's.
  if (!settings.times) return;
  std::printf("\nmedians in milliseconds (this machine, this run):\n");
  for (const Figures& f : all) {
    std::printf("%-14s driver %7.1f  limit %7.1f  e2e %7.1f  psdrv %7.1f  start %5.1f  cairo %7.1f\n",
                workload_name(f.workload), 1e3 * f.driver, 1e3 * f.limit, 1e3 * f.end_to_end, 1e3 * f.psdrv,
                1e3 * f.start, 1e3 * f.cairo);
  }
}

}  // namespace

// Measures every wanted workload before printing, with progress on stderr, so that stdout holds
// only the finished tables. The rows follow the order of kWorkloads.
void workload_section(const Settings& settings, const Place& place) {
  std::vector<Figures> all;
  for (Workload workload : kWorkloads) {
    if (!settings.wanted(workload)) continue;
    std::fprintf(stderr, "psdrv_compare: %s\n", workload_name(workload));
    all.push_back(measure(settings, place, workload));
  }
  print(all, settings);
}

}  // namespace psdrv::bench
