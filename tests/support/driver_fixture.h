// The fixture of driver tests: a fresh load with simulated services, and a
// helper that makes one call through the entry as a host would.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/driver_state.h"
#include "platform/platform.h"
#include "platform/sim/sim_devices.h"
#include "platform/sim/sim_files.h"

namespace psdrv::test {

// The host side of one call: its arrays, as long as the host made them.
struct HostCall {
  std::int16_t control[12]{};
  std::vector<std::int16_t> int_in;
  std::vector<std::int16_t> pts_in;
  std::vector<std::int16_t> int_out = std::vector<std::int16_t>(45, 0);
  std::vector<std::int16_t> pts_out = std::vector<std::int16_t>(12, 0);
  std::int16_t result = 0;
};

// Escape 26 as the host sends it: the header words, the name and, when
// file is not null, a slash and the outline file's base name.
HostCall define_font_call(std::int16_t resident, std::int16_t face, std::int16_t style,
                          std::int16_t encode, const std::string& name, const char* file = nullptr);

class DriverTest : public ::testing::Test {
 protected:
  DriverTest();
  ~DriverTest() override;

  // Makes one call through the entry. The counts are those of the arrays
  // unless the control words were set already.
  HostCall& call(HostCall& c, std::uint16_t ax = 1);
  HostCall call(std::int16_t opcode, std::initializer_list<std::int16_t> int_in = {},
                std::int16_t sub_function = 0);

  // Opens the output channel on a simulated DOS file, so that what the
  // driver writes can be read back with output().
  void open_file_output(const char* name = "C:\\OUT.PS");
  // Everything written so far: what reached the file and what still waits
  // in the output buffer.
  std::string output() const;

  // Hands over a driver directory: drive number and directory ("" or "\\DIR").
  void set_driver_directory(std::uint8_t drive, const char* directory);

  SimDosFiles files;
  SimMemory memory;
  SimClock clock;
  SimSerial serial;
  SimParallel parallel;
  SimAlerts alerts;
  SimInterrupts interrupts;
  std::vector<std::uint8_t> directory_block;
};

}  // namespace psdrv::test
