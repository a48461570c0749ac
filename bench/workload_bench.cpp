// The workloads through the driver entry into a file, and their byte-sink
// limits: the same bytes from a prepared buffer in the output buffer's
// blocks, or the pictures' pixels in hex. psdrv_compare prints the ratios.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>

#include "runners.h"
#include "workloads.h"

namespace {

namespace fs = std::filesystem;
using namespace psdrv::bench;

// One work directory for the run: the driver files, the image files. It
// goes at the end of the program, when its path is still there (a handler
// registered while the path was made would run after the path is gone).
fs::path work() {
  static const ScratchDir dir("psdrv_bench");
  return dir.path();
}

// Drive E, with the image files made the first time they are needed.
std::string files_dir(Workload workload) {
  static bool made = false;
  const fs::path dir = work() / "files";
  fs::create_directories(dir);
  if (is_image(workload) && !made) {
    image_files(dir.string());
    made = true;
  }
  return dir.string();
}

// Made once for each workload.
std::string driver_dir(Workload workload) {
  static std::map<Workload, std::string> made;
  auto found = made.find(workload);
  if (found == made.end()) found = made.emplace(workload, workload_driver_dir(work().string(), workload)).first;
  return found->second;
}

std::string document_path(Workload workload, const char* kind) {
  return (work() / (std::string(workload_name(workload)) + kind)).string();
}

void BM_Driver(benchmark::State& bench, Workload workload) {
  CallList calls;
  const std::string doc = document_path(workload, "-entry.ps");
  make_calls(workload, 1, doc, calls);
  for (auto _ : bench) {
    bench.PauseTiming();
    fs::remove(doc);
    EntryHost host(driver_dir(workload), files_dir(workload));
    bench.ResumeTiming();
    calls.replay(host);
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * file_size(doc)));
}

void BM_Limit(benchmark::State& bench, Workload workload) {
  const std::string doc = document_path(workload, "-limit.ps");
  if (is_image(workload)) {
    const auto pixels = picture_pixels(page_picture(picture_planes(workload)));
    for (auto _ : bench) hex_loop(doc, pixels, picture_planes(workload) > 1);
  } else {
    const std::string source = document_path(workload, "-entry.ps");
    if (!fs::exists(source)) {
      CallList calls;
      make_calls(workload, 1, source, calls);
      EntryHost host(driver_dir(workload), files_dir(workload));
      calls.replay(host);
    }
    const auto bytes = read_bytes(source);
    for (auto _ : bench) write_blocks(doc, bytes);
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * file_size(doc)));
}

[[maybe_unused]] const bool kRegistered = [] {
  for (Workload w : kWorkloads) {
    benchmark::RegisterBenchmark((std::string("Driver/") + workload_name(w)).c_str(), BM_Driver, w)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("Limit/") + workload_name(w)).c_str(), BM_Limit, w)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
