// Throughput of whole drawing calls through the entry into a file that
// keeps nothing: a document's open and close, the longest polyline, and a
// patterned fill.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/driver_entry.h"
#include "core/driver_state.h"
#include "platform/platform.h"
#include "platform/sim/sim_devices.h"

#include "null_files.h"

namespace {

struct Host {
  psdrv::bench::NullFiles files;
  psdrv::SimMemory memory;
  const std::uint8_t directory[2] = {2, 0};
  std::vector<std::int16_t> int_in = std::vector<std::int16_t>(128, 0);
  std::vector<std::int16_t> pts_in = std::vector<std::int16_t>(4096, 0);
  std::vector<std::int16_t> int_out = std::vector<std::int16_t>(45, 0);
  std::vector<std::int16_t> pts_out = std::vector<std::int16_t>(12, 0);

  Host() {
    psdrv::fresh_load();
    psdrv::install_platform({&files, &memory, nullptr, nullptr, nullptr, nullptr});
  }
  ~Host() { psdrv::install_platform({}); }

  std::int16_t call(std::int16_t opcode, std::int16_t points, std::int16_t words,
                    std::int16_t sub_function = 0) {
    std::int16_t control[12] = {opcode, points, 0, words, 0, sub_function};
    const psdrv::ParamBlock block{control, int_in.data(), pts_in.data(), int_out.data(),
                                  pts_out.data()};
    return psdrv::driver_entry(block, 0, directory);
  }
  void open() {
    int_in.assign(128, 0);
    int_in[12] = 'X';
    call(1, 0, 14);
    call(10, 0, 0);  // writes the prolog
  }
};

void BM_OpenAndCloseEmptyDocument(benchmark::State& bench) {
  Host host;
  for (auto _ : bench) {
    host.open();
    host.call(2, 0, 0);
  }
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_OpenAndCloseEmptyDocument);

void BM_PolylineOf2048Points(benchmark::State& bench) {
  Host host;
  host.open();
  for (std::size_t i = 0; i < host.pts_in.size(); ++i) {
    host.pts_in[i] = static_cast<std::int16_t>((i * 37) % 3000);
  }
  for (auto _ : bench) host.call(6, 2048, 0);
  bench.SetItemsProcessed(bench.iterations() * 2048);
  host.call(2, 0, 0);
}
BENCHMARK(BM_PolylineOf2048Points);

void BM_HatchedFillArea(benchmark::State& bench) {
  Host host;
  host.open();
  host.int_in[0] = 3;
  host.call(23, 0, 1);  // hatch interior
  host.int_in[0] = 5;
  host.call(24, 0, 1);
  const std::int16_t square[] = {100, 100, 900, 100, 900, 900, 100, 900};
  for (auto _ : bench) {
    std::copy(std::begin(square), std::end(square), host.pts_in.begin());
    host.call(9, 4, 0);
  }
  bench.SetItemsProcessed(bench.iterations());
  host.call(2, 0, 0);
}
BENCHMARK(BM_HatchedFillArea);

}  // namespace
