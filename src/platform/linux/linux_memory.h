// Memory for the output buffer, from the C heap. Requests are made once per
// open workstation, never per call.
#pragma once

#include "platform/dos_memory.h"

namespace psdrv {

class LinuxMemory final : public DosMemory {
 public:
  std::uint8_t* allocate(std::uint16_t paragraphs) override;
  void release(std::uint8_t* block) override;
};

}  // namespace psdrv
