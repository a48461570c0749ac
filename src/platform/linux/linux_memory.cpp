/*
 * Sizes heap blocks in 16-byte paragraphs; release() frees what allocate() returned.
 */
#include "platform/linux/linux_memory.h"

#include <cstdlib>

namespace psdrv {

std::uint8_t* LinuxMemory::allocate(std::uint16_t paragraphs) {
  if (paragraphs == 0) return nullptr;
  // The largest request is 65535 * 16 = 1048560 bytes.
  return static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(paragraphs) * 16));
}

// Null is a no-op.
void LinuxMemory::release(std::uint8_t* block) { std::free(block); }

}  // namespace psdrv
