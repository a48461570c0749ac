// Text that the interface hands back into a host's buffer: cut to fit and
// always NUL-terminated, nothing written for a NULL buffer or size 0.
#pragma once

#include <cstddef>
#include <string_view>

namespace psdrv::api {

// Copies what fits of text into buffer; returns the bytes copied.
std::size_t copy_text(std::string_view text, char* buffer, std::size_t size);

}  // namespace psdrv::api
