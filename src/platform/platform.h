// The services of the machine that the driver reaches, one interface each.
// The host installs a backend for every one before its first call; until it
// does, each service behaves as if the hardware were absent (no files, no
// memory, silent ports that time out, alerts answered with button 1, no
// resident interpreter, no interrupt from the user).
#pragma once

#include "platform/alert_service.h"
#include "platform/dos_clock.h"
#include "platform/dos_files.h"
#include "platform/dos_memory.h"
#include "platform/interpreter_service.h"
#include "platform/interrupt_service.h"
#include "platform/parallel_bios.h"
#include "platform/serial_bios.h"

namespace psdrv {

struct Platform {
  DosFiles* files = nullptr;
  DosMemory* memory = nullptr;
  DosClock* clock = nullptr;
  SerialBios* serial = nullptr;
  ParallelBios* parallel = nullptr;
  AlertService* alerts = nullptr;
  InterpreterService* interpreter = nullptr;
  InterruptService* interrupts = nullptr;
};

// The services in use; never null.
const Platform& platform();

// Installs the given services; a null member selects the absent service.
void install_platform(const Platform& services);

}  // namespace psdrv
