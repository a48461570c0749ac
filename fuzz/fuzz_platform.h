// The simulated services every fuzz target runs the driver on: installed for
// one input from a fresh load, removed again when the input is done. The
// clock moves by itself, so no device wait can hang.
//
// An input must leave nothing behind for the next one: before the services
// go, the driver delivers and closes a channel the input left open (as a
// host's unload does) and is put back into its just-loaded state, so that
// it keeps no pointer into this input's services or directory block.
#pragma once

#include <cstdint>

#include "core/call_arrays.h"
#include "core/driver_entry.h"
#include "core/driver_state.h"
#include "platform/platform.h"
#include "platform/sim/sim_devices.h"
#include "platform/sim/sim_files.h"
#include "platform/sim/sim_interpreter.h"

namespace psdrv::fuzz {

// Drive C, its root: the driver files are C:\PRTRERR.STR and the like.
inline constexpr DriverDirectoryBlock kDriverDirectory[] = {2, 0};

struct FuzzPlatform {
  SimDosFiles files;
  SimMemory memory;
  SimClock clock;
  SimSerial serial;
  SimParallel parallel;
  SimAlerts alerts;
  SimInterpreter interpreter;

  FuzzPlatform() { clock.step = 1; }
  ~FuzzPlatform() { uninstall(); }
  FuzzPlatform(const FuzzPlatform&) = delete;
  FuzzPlatform& operator=(const FuzzPlatform&) = delete;

  // A fresh load on these services; put files in place before the calls.
  void install() { install_services(Platform{&files, &memory, &clock, &serial, &parallel, &alerts, &interpreter}); }

  // The same with other file services (the Linux ones on real files).
  void install_services(const Platform& services) {
    fresh_load();
    install_platform(services);
    state.driver_dir = kDriverDirectory;
    installed_ = true;
  }

  // Closes what the input left open while its services still stand (a
  // fresh load does), and forgets them.
  void uninstall() {
    if (!installed_) return;
    fresh_load();
    install_platform({});
    installed_ = false;
  }

 private:
  bool installed_ = false;
};

// One call through the entry, as a host makes it: the arrays as long as the
// driver may read them, whatever the counts say.
struct FuzzCall {
  std::int16_t control[12] = {};
  std::int16_t int_in[128] = {};
  std::int16_t pts_in[4096] = {};
  std::int16_t int_out[45] = {};
  std::int16_t pts_out[12] = {};

  std::int16_t make(std::uint16_t ax = 1) {
    const ParamBlock block{control, int_in, pts_in, int_out, pts_out};
    return driver_entry(block, ax, kDriverDirectory);
  }
};

}  // namespace psdrv::fuzz
