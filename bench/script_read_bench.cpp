// psdrv's reading of a call script alone, without the driver: the calls of
// a workload's script read from a file as psdrv's second reading makes
// them. The graphic text is also read in its two parts, its strings (the
// graphic text calls) and its attribute calls (face, effects, size), to see
// where the reading of text lines goes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "call_script.h"
#include "runners.h"
#include "workloads.h"

namespace {

namespace fs = std::filesystem;
using namespace psdrv::bench;

// Which calls of a workload the script keeps.
enum class Part { kAll, kGraphicText, kTextAttributes };

class PartFilter final : public CallSink {
 public:
  PartFilter(CallSink& out, Part part) : out_(out), part_(part) {}
  void call(std::int16_t opcode, std::int16_t sub_function, std::span<const std::int16_t> int_in,
            std::span<const std::int16_t> pts_in) override {
    // Graphic text is opcode 8; text face, effects and size 21, 106, 107.
    const bool text = opcode == 8;
    const bool attribute = opcode == 21 || opcode == 106 || opcode == 107;
    if (part_ == Part::kAll || (part_ == Part::kGraphicText && text) ||
        (part_ == Part::kTextAttributes && attribute)) {
      out_.call(opcode, sub_function, int_in, pts_in);
    }
  }

 private:
  CallSink& out_;
  Part part_;
};

std::string script_path(Workload workload, Part part) {
  static const ScratchDir dir("psdrv_read_bench");
  const fs::path path = fs::path(dir.path()) /
                        (std::string(workload_name(workload)) + "-" + std::to_string(static_cast<int>(part)) + ".calls");
  if (!fs::exists(path)) {
    ScriptFile script(path.string());
    PartFilter filter(script, part);
    make_calls(workload, 1, "READ.PS", filter);
  }
  return path.string();
}

void BM_ReadScript(benchmark::State& bench, Workload workload, Part part) {
  const std::string path = script_path(workload, part);
  std::int64_t calls = 0;
  for (auto _ : bench) {
    std::ifstream file(path, std::ios::binary);
    psdrv::script::ScriptReader reader(file);
    psdrv::script::ScriptCall call;
    while (reader.next(call)) benchmark::DoNotOptimize(call.int_in.data());
    if (reader.error()) bench.SkipWithError("the script has a fault");
    calls += reader.calls();
  }
  bench.SetItemsProcessed(calls);
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * file_size(path)));
}

[[maybe_unused]] const bool kRegistered = [] {
  for (Workload w : {Workload::kVector, Workload::kGraphicText, Workload::kAlphaText}) {
    benchmark::RegisterBenchmark((std::string("ReadScript/") + workload_name(w)).c_str(), BM_ReadScript, w, Part::kAll)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("ReadScript/graphic-text/strings", BM_ReadScript, Workload::kGraphicText,
                               Part::kGraphicText)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ReadScript/graphic-text/attributes", BM_ReadScript, Workload::kGraphicText,
                               Part::kTextAttributes)
      ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
