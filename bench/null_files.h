// A DOS file service for benchmarks: every file can be created, takes every
// write and keeps nothing, so that only the driver's own work is measured.
#pragma once

#include "platform/dos_files.h"

namespace psdrv::bench {

class NullFiles final : public DosFiles {
 public:
  std::uint16_t open(const char*, DosOpenMode) override { return 0; }
  std::uint16_t create(const char*) override { return 5; }
  std::int32_t read(std::uint16_t, std::uint8_t*, std::uint16_t) override { return 0; }
  std::int32_t write(std::uint16_t, const std::uint8_t*, std::uint16_t n) override { return n; }
  std::int64_t seek(std::uint16_t, std::int32_t, DosSeekMethod) override { return 0; }
  bool close(std::uint16_t) override { return true; }
  bool find_first(const char*, std::uint8_t, std::uint8_t*) override { return false; }
  bool find_next(std::uint8_t*) override { return false; }
};

}  // namespace psdrv::bench
