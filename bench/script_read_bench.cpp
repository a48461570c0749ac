// The host's reading of call scripts, without the driver: each workload's
// script read whole from its file as psdrv reads it (ScriptReader in
// blocks), once as the check that counts the calls and once as the reading
// that makes them, and single lines of the kinds the workloads are made of, read
// from memory. psdrv reads every script twice; what is left of psdrv's time
// beside the driver's is mostly these readings.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "call_script.h"
#include "runners.h"
#include "workloads.h"

namespace {

namespace fs = std::filesystem;
using namespace psdrv::bench;
using psdrv::script::ScriptCall;
using psdrv::script::ScriptError;
using psdrv::script::ScriptLineReader;
using psdrv::script::ScriptReader;

const fs::path& work() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "psdrv_read_bench_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no work directory");
    std::atexit([] { fs::remove_all(work()); });
    return fs::path(pattern);
  }();
  return dir;
}

// The workload's 1x script, written once.
const std::string& script_path(Workload workload) {
  static std::map<Workload, std::string> made;
  auto found = made.find(workload);
  if (found == made.end()) {
    const std::string path = (work() / (std::string(workload_name(workload)) + ".calls")).string();
    {
      ScriptFile script(path);
      make_calls(workload, 1, "OUT.PS", script);
    }
    found = made.emplace(workload, path).first;
  }
  return found->second;
}

// check: the first reading of psdrv, which checks the lines without
// keeping their words; else the second, which makes the calls.
void BM_ReadScript(benchmark::State& bench, Workload workload, bool check) {
  const std::string& path = script_path(workload);
  std::int64_t lines = 0;
  for (auto _ : bench) {
    std::ifstream in(path, std::ios::binary);
    ScriptReader reader(in);
    if (check) reader.check_only();
    ScriptCall call;
    while (reader.next(call)) benchmark::DoNotOptimize(call.int_in.data());
    if (reader.error() || reader.read_failed()) bench.SkipWithError("the script did not read");
    lines += reader.calls();
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * fs::file_size(path)));
  bench.SetItemsProcessed(lines);
}

// The script's bytes alone, in the reader's blocks, without a look at them:
// with Limit/ (the document's bytes written), what an end-to-end limit of
// reading the script once and writing the document takes.
void BM_ReadBlocks(benchmark::State& bench, Workload workload) {
  const std::string& path = script_path(workload);
  std::vector<char> block(1 << 16);
  for (auto _ : bench) {
    std::ifstream in(path, std::ios::binary);
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
      benchmark::DoNotOptimize(block.data());
    }
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * fs::file_size(path)));
}

// Lines of the kinds the workloads are made of.
constexpr std::pair<const char*, const char*> kLines[] = {
    {"graphic_text",
     "graphic_text int=\"colour a numbers call PostScript colour back\\\\slash writes 50% printer \" "
     "pts=150,320"},
    {"set_text_face", "set_text_face int=14"},
    {"set_character_height_points", "set_character_height_points int=12"},
    {"alpha_text_output",
     "alpha_text_output int=\"1234 printer lines driver sizes for images the (quoted) (quoted) and "
     "call 50% si\",13,10"},
    {"polyline_20",
     "polyline pts=1210,838,1180,812,1160,845,1198,870,1230,860,1262,829,1240,799,1211,771,1180,802,"
     "1150,833,1122,861,1093,888,1120,915,1150,944,1181,973,1211,1001,1242,1030,1270,1058,1299,1086,"
     "1329,1114"},
};

void BM_ReadLine(benchmark::State& bench, const char* line) {
  ScriptLineReader reader;
  ScriptCall call;
  std::optional<ScriptError> error;
  for (auto _ : bench) {
    const bool made = reader.read(line, 1, call, error);
    benchmark::DoNotOptimize(made);
    benchmark::DoNotOptimize(call.int_in.data());
  }
  if (error) bench.SkipWithError(error->message.c_str());
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * std::string_view(line).size()));
}

[[maybe_unused]] const bool kRegistered = [] {
  for (Workload w : kWorkloads) {
    if (is_image(w)) continue;  // a handful of lines: the driver reads the picture
    benchmark::RegisterBenchmark((std::string("ReadScript/") + workload_name(w)).c_str(),
                                 BM_ReadScript, w, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("CheckScript/") + workload_name(w)).c_str(),
                                 BM_ReadScript, w, true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("ReadBlocks/") + workload_name(w)).c_str(),
                                 BM_ReadBlocks, w)
        ->Unit(benchmark::kMillisecond);
  }
  for (const auto& [name, line] : kLines) {
    benchmark::RegisterBenchmark((std::string("ReadLine/") + name).c_str(), BM_ReadLine, line);
  }
  return true;
}();

}  // namespace
