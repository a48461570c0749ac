// The simulated services every fuzz target runs the driver on: installed for
// one input from a fresh load, removed again when the input is done. The
// clock moves by itself, so no device wait can hang.
#pragma once

#include "core/driver_state.h"
#include "platform/platform.h"
#include "platform/sim/sim_devices.h"
#include "platform/sim/sim_files.h"

namespace psdrv::fuzz {

struct FuzzPlatform {
  SimDosFiles files;
  SimMemory memory;
  SimClock clock;
  SimSerial serial;
  SimParallel parallel;
  SimAlerts alerts;

  FuzzPlatform() { clock.step = 1; }
  ~FuzzPlatform() { install_platform({}); }
  FuzzPlatform(const FuzzPlatform&) = delete;
  FuzzPlatform& operator=(const FuzzPlatform&) = delete;

  // A fresh load on these services; put files in place before the calls.
  void install() {
    fresh_load();
    install_platform({&files, &memory, &clock, &serial, &parallel, &alerts});
  }
};

}  // namespace psdrv::fuzz
