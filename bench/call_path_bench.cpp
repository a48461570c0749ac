// Throughput of the call path: the entry's copies, and the writer through
// the output hook into the file buffer.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/driver_entry.h"
#include "core/driver_state.h"
#include "output/out_byte.h"
#include "platform/platform.h"
#include "platform/sim/sim_devices.h"
#include "platform/sim/sim_files.h"
#include "writer/token_writer.h"

#include "null_files.h"

namespace {

struct OpenFileChannel {
  psdrv::bench::NullFiles files;
  psdrv::SimMemory memory;
  OpenFileChannel() {
    psdrv::fresh_load();
    psdrv::install_platform({&files, &memory, nullptr, nullptr, nullptr, nullptr});
    psdrv::state.port_type = psdrv::kPortFile;
    psdrv::state.output_name[0] = 'X';
    psdrv::channel_open();
  }
  ~OpenFileChannel() {
    psdrv::channel_close();
    psdrv::install_platform({});
  }
};

void BM_PutInt(benchmark::State& bench) {
  OpenFileChannel channel;
  std::int16_t value = -32768;
  for (auto _ : bench) {
    psdrv::ps_put_int(value);
    value = static_cast<std::int16_t>(value + 7);
  }
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_PutInt);

void BM_PutPoint(benchmark::State& bench) {
  OpenFileChannel channel;
  for (auto _ : bench) psdrv::ps_put_point(1234, 2345);
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_PutPoint);

// Points all over a letter page, so that their lengths vary as a drawing's do.
void BM_PutPagePoints(benchmark::State& bench) {
  OpenFileChannel channel;
  std::vector<std::int16_t> xy(4096);
  std::uint32_t seed = 1;
  for (std::int16_t& v : xy) {
    seed = seed * 1103515245u + 12345u;
    v = static_cast<std::int16_t>((seed >> 16) % 3300);
  }
  std::size_t i = 0;
  for (auto _ : bench) {
    psdrv::ps_put_point(xy[i], xy[i + 1]);
    i = (i + 2) % xy.size();
  }
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_PutPagePoints);

void BM_PutHexByte(benchmark::State& bench) {
  OpenFileChannel channel;
  std::uint8_t b = 0;
  for (auto _ : bench) psdrv::ps_put_hex_byte(b++);
  bench.SetBytesProcessed(bench.iterations());
}
BENCHMARK(BM_PutHexByte);

void BM_EntryWithFullPointArray(benchmark::State& bench) {
  OpenFileChannel channel;
  std::int16_t control[12] = {10, 2048, 0, 128};
  std::vector<std::int16_t> int_in(128, 1), pts_in(4096, 2), int_out(45), pts_out(12);
  const psdrv::ParamBlock block{control, int_in.data(), pts_in.data(), int_out.data(), pts_out.data()};
  const std::uint8_t directory[] = {2, 0};
  for (auto _ : bench) benchmark::DoNotOptimize(psdrv::driver_entry(block, 0, directory));
  bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_EntryWithFullPointArray);

}  // namespace
