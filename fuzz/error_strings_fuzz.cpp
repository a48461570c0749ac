// Looks up every alert number in an arbitrary error string file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/driver_state.h"
#include "output/alerts.h"
#include "platform/platform.h"
#include "platform/sim/sim_devices.h"
#include "platform/sim/sim_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  psdrv::SimDosFiles files;
  psdrv::SimAlerts alerts;
  files.add_file("C:\\PRTRERR.STR", std::string(reinterpret_cast<const char*>(data), size));
  psdrv::fresh_load();
  psdrv::install_platform({&files, nullptr, nullptr, nullptr, nullptr, &alerts});
  const std::uint8_t directory[] = {2, 0};
  psdrv::state.driver_dir = directory;
  for (int number = 0; number <= 12; ++number) psdrv::alert_error(number);
  psdrv::install_platform({});
  return 0;
}
