// Feeds arbitrary call sequences through the entry: every opcode, escape and
// count, with simulated devices behind the output. The driver must neither
// crash nor read or write outside its buffers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/driver_entry.h"
#include "fuzz_platform.h"

namespace {

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::int16_t word() {
    std::int16_t w = 0;
    if (size >= 2) {
      std::memcpy(&w, data, 2);
      data += 2;
      size -= 2;
    } else {
      size = 0;
    }
    return w;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  psdrv::fuzz::FuzzPlatform platform;
  platform.files.add_file("C:\\PRTRERR.STR", "~1a~1b~1c~1d~1e~1f~1g~1h~1i~1j~1k~");
  platform.install();
  const std::uint8_t directory[] = {2, 0};

  Reader in{data, size};
  while (in.size >= 8) {
    std::int16_t control[12] = {};
    control[0] = in.word();
    control[5] = in.word();
    const std::uint16_t words = static_cast<std::uint16_t>(in.word()) % 160;
    const std::uint16_t points = static_cast<std::uint16_t>(in.word()) % 2100;
    control[3] = static_cast<std::int16_t>(words);
    control[1] = static_cast<std::int16_t>(points);
    std::vector<std::int16_t> int_in(words), pts_in(2u * points), int_out(45), pts_out(12);
    for (auto& w : int_in) w = in.word();
    for (std::size_t i = 0; i < pts_in.size() && in.size > 0; ++i) pts_in[i] = in.word();
    const psdrv::ParamBlock block{control, int_in.data(), pts_in.data(), int_out.data(), pts_out.data()};
    psdrv::driver_entry(block, 0, directory);
  }
  return 0;
}
