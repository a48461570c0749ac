// DOS memory allocation (INT 21h 48h and 49h), as the output buffer needs it.
#pragma once

#include <cstdint>

namespace psdrv {

class DosMemory {
 public:
  virtual ~DosMemory() = default;
  // Returns a block of paragraphs x 16 bytes, or null when DOS refuses.
  virtual std::uint8_t* allocate(std::uint16_t paragraphs) = 0;
  virtual void release(std::uint8_t* block) = 0;
};

}  // namespace psdrv
