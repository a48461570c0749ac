/*
 * Cuts text to a caller's buffer, counting bytes.
 */
#include "text_copy.h"

#include <algorithm>
#include <cstring>

namespace psdrv::api {

std::size_t copy_text(std::string_view text, char* buffer, std::size_t size) {
  if (buffer == nullptr || size == 0) return 0;
  // One byte is kept for the NUL: size 4 takes "abc" from "abcdef".
  const std::size_t n = std::min(text.size(), size - 1);
  if (n != 0) std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n;
}

}  // namespace psdrv::api
