// The PDF section of psdrv_compare: a workload printed straight to PDF
// through port type 3 (Ghostscript's library in psdrv's interpreter worker,
// psdrv-interpreter, which the port starts for the job) against the
// two steps a user would otherwise take, psdrv writing the document to a
// file and Ghostscript's pdfwrite making the PDF of it, with the arguments
// the resident interpreter is started with.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "compare.h"
#include "runners.h"

namespace psdrv::bench {

// Both ways need Ghostscript: its library in psdrv's worker, its program for the
// second step.
#if defined(PSDRV_GS) && defined(PSDRV_HAVE_GHOSTSCRIPT)
namespace {

namespace fs = std::filesystem;

// The order here is the order of the table's rows. No image workload is among them, so a run
// limited by --only to images measures nothing in this section.
constexpr Workload kPdfWorkloads[] = {Workload::kVector, Workload::kGraphicText, Workload::kAlphaText};

// One row of the table, filled by measure and read by print. The 10x peaks keep their zeros when
// the tenfold runs are switched off, since nothing else writes them.
struct PdfFigures {
  Workload workload{};
  double in_memory = 0, two_steps = 0;  // medians, seconds
  long memory_peak_1x = 0, memory_peak_10x = 0, two_steps_peak = 0, two_steps_peak_10x = 0;  // kilobytes
  std::uint64_t memory_bytes = 0, two_steps_bytes = 0;                 // the PDF files
  // Set by a non-zero exit status of either way, at 1x or 10x. The failed run's time still enters
  // the median, so the row is marked rather than dropped.
  bool failed = false;
};

// Both names are relative and resolve in the work directory the program is started in. -dBATCH
// makes Ghostscript exit after the document and -dNOPAUSE keeps it from waiting at each page;
// without them the run would not end by itself and could not be timed.
std::vector<std::string> gs_command(const std::string& document, const std::string& pdf) {
  return {PSDRV_GS, "-dSAFER", "-dNOPAUSE", "-dBATCH", "-q", "-sDEVICE=pdfwrite", "-sOutputFile=" + pdf, document};
}

std::vector<std::string> in_memory_command(const Place& place, const fs::path& drv, const std::string& script,
                                           const std::string& pdf) {
  std::vector<std::string> command = psdrv_command(place, drv, script);
  // The options go in before the command's last argument, which stays last. The command must not
  // be empty, or end() - 1 would point before its beginning.
  command.insert(command.end() - 1, {"--interpreter-device", "pdfwrite", "--interpreter-output", pdf});
  return command;
}

// Times both ways on one workload and leaves medians, peaks and file sizes in the row. The
// document names are relative, so the current directory must already be the work directory, which
// main sees to before it calls the section.
PdfFigures measure(const Settings& settings, const Place& place, Workload workload) {
  PdfFigures f;
  f.workload = workload;
  const std::string name = workload_name(workload);
  const fs::path drv = workload_driver_dir(place.work.string(), workload);
  const std::string memory_pdf = name + "-port3.pdf";
  const std::string document = name + "-steps.ps";
  const std::string steps_pdf = name + "-steps.pdf";
  // The output name of the in-memory script is not used: the interpreter
  // writes where psdrv tells it.
  const std::string memory_script = script_of(place, workload, 1, "UNUSED.PS", Port::kInterpreter, "port3");
  const std::string file_script = script_of(place, workload, 1, document, Port::kFile, "steps");
  const std::string work = place.work.string();

  std::vector<double> in_memory, two_steps;
  for (int round = 0; round < settings.pdf_rounds; ++round) {
    // Each goes first in every other round.
    for (int turn = 0; turn < 2; ++turn) {
      // Round 0 gives sums 0 and 1, so port 3 runs first; round 1 gives 1 and 2, so the two steps
      // do. With an odd number of rounds port 3 goes first once more often.
      if ((turn + round) % 2 == 0) {
        // Removed before each run so that the size read after the rounds cannot be that of an
        // earlier round's file. Removing a file that is not there is no error, as in the first
        // round.
        fs::remove(memory_pdf);
        settle(work);
        const ProgramRun run = run_program(in_memory_command(place, drv, memory_script, memory_pdf), work);
        if (run.status != 0) f.failed = true;
        in_memory.push_back(run.seconds);
        f.memory_peak_1x = std::max(f.memory_peak_1x, run.peak_kbytes);
      } else {
        fs::remove(document);
        fs::remove(steps_pdf);
        settle(work);
        const ProgramRun first = run_program(psdrv_command(place, drv, file_script), work);
        const ProgramRun second = run_program(gs_command(document, steps_pdf), work);
        if (first.status != 0 || second.status != 0) f.failed = true;
        // The two programs run one after the other, so their times add up; what this process does
        // between them is not counted.
        two_steps.push_back(first.seconds + second.seconds);
        // The larger process and not the sum, because the two are never in memory together.
        f.two_steps_peak = std::max({f.two_steps_peak, first.peak_kbytes, second.peak_kbytes});
      }
    }
  }
  f.in_memory = median(in_memory);
  f.two_steps = median(two_steps);
  // The sizes are those of the last round's files and have to be taken before the clean-up below
  // deletes them.
  f.memory_bytes = file_size(memory_pdf);
  f.two_steps_bytes = file_size(steps_pdf);
  if (!settings.keep) {
    for (const std::string& file : {memory_pdf, document, steps_pdf, memory_script, file_script}) fs::remove(file);
  }
  // The tenfold workload runs once each way and only its peaks are kept; its times enter no
  // median.
  if (settings.ten_times) {
    const std::string big_pdf = name + "-port3-10x.pdf";
    const std::string big = script_of(place, workload, 10, "UNUSED.PS", Port::kInterpreter, "port3");
    settle(work);
    const ProgramRun run = run_program(in_memory_command(place, drv, big, big_pdf), work);
    if (run.status != 0) f.failed = true;
    f.memory_peak_10x = run.peak_kbytes;
    // The two steps at 10x too: what of the growth is Ghostscript's own.
    const std::string big_document = name + "-steps-10x.ps";
    const std::string big_steps_pdf = name + "-steps-10x.pdf";
    const std::string big_file = script_of(place, workload, 10, big_document, Port::kFile, "steps");
    settle(work);
    const ProgramRun first = run_program(psdrv_command(place, drv, big_file), work);
    const ProgramRun second = run_program(gs_command(big_document, big_steps_pdf), work);
    if (first.status != 0 || second.status != 0) f.failed = true;
    f.two_steps_peak_10x = std::max(first.peak_kbytes, second.peak_kbytes);
    if (!settings.keep) {
      for (const std::string& file : {big, big_pdf, big_file, big_document, big_steps_pdf}) fs::remove(file);
    }
  }
  return f;
}

void print(const std::vector<PdfFigures>& all, const Settings& settings) {
  std::printf("\nPrinting to PDF: port type 3 (Ghostscript's library in psdrv's interpreter worker) against\n"
              "psdrv to a file and then gs -sDEVICE=pdfwrite on it; ratio of medians over %d alternating\n"
              "rounds; peak memory: the largest process of each way\n\n",
              settings.pdf_rounds);
  std::printf("%-14s %8s  %10s %10s %10s %10s  %10s %10s\n", "workload", "port 3/", "port 3", "port 3",
              "two steps", "two steps", "PDF bytes", "PDF bytes");
  std::printf("%-14s %8s  %10s %10s %10s %10s  %10s %10s\n", "", "2 steps", "peak 1x", "peak 10x", "peak 1x",
              "peak 10x", "port 3", "two steps");
  for (const PdfFigures& f : all) {
    std::printf("%-14s %8s  %10s %10s %10s %10s  %10s %10s%s\n", workload_name(f.workload),
                ratio(f.in_memory, f.two_steps).c_str(), kilobytes(f.memory_peak_1x).c_str(),
                kilobytes(f.memory_peak_10x).c_str(), kilobytes(f.two_steps_peak).c_str(),
                kilobytes(f.two_steps_peak_10x).c_str(), megabytes(f.memory_bytes).c_str(),
                megabytes(f.two_steps_bytes).c_str(), f.failed ? "  (a run failed)" : "");
  }
  std::printf("\nport 3 peak: psdrv's or its worker's, the larger; two steps peak: psdrv's or Ghostscript's.\n");
  if (!settings.times) return;
  std::printf("\nmedians in milliseconds (this machine, this run):\n");
  for (const PdfFigures& f : all) {
    std::printf("%-14s port 3 %9.1f  two steps %9.1f\n", workload_name(f.workload), 1e3 * f.in_memory,
                1e3 * f.two_steps);
  }
}

}  // namespace

// All workloads are measured before anything is printed, so the table comes out in one piece while
// progress goes to stderr. If none of the three is wanted, no heading appears either.
void pdf_section(const Settings& settings, const Place& place) {
  std::vector<PdfFigures> all;
  for (Workload workload : kPdfWorkloads) {
    if (!settings.wanted(workload)) continue;
    std::fprintf(stderr, "psdrv_compare: %s to PDF\n", workload_name(workload));
    all.push_back(measure(settings, place, workload));
  }
  if (!all.empty()) print(all, settings);
}

#else

// Same signature as the measuring version, so main calls the section the same way in either build.
void pdf_section(const Settings&, const Place&) {
  std::printf("\nPrinting to PDF: not measured (psdrv without Ghostscript's library, or no gs)\n");
}

#endif

}  // namespace psdrv::bench
