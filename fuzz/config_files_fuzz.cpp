// Reads an arbitrary configuration file and font information file, so that
// every line and value form meets the readers' fixed buffers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/configuration.h"
#include "config/font_table.h"
#include "core/driver_state.h"
#include "platform/platform.h"
#include "platform/sim/sim_devices.h"
#include "platform/sim/sim_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  psdrv::SimDosFiles files;
  psdrv::SimMemory memory;
  psdrv::SimAlerts alerts;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = text.find('\x01');
  files.add_file("C:\\POSTSCPT.CNF", "pfi(1\npsfonts(C:\\F)\n" + text.substr(0, cut));
  files.add_file("C:\\F\\A.PFI", cut == std::string::npos ? text : text.substr(cut + 1));
  files.add_file("C:\\F\\A.PFB", "x");
  psdrv::fresh_load();
  psdrv::install_platform({&files, &memory, nullptr, nullptr, nullptr, &alerts});
  const std::uint8_t directory[] = {2, 0};
  psdrv::state.driver_dir = directory;
  psdrv::install_builtin_fonts();
  psdrv::read_configuration();
  psdrv::install_platform({});
  return 0;
}
