// The byte source of the .PFB conversion: its place in file_buffer.
#pragma once

#include <cstdint>

namespace psdrv {

struct FontDownloadState {
  std::int16_t pfb_pos = 0;  // next byte of file_buffer to take
  std::int16_t pfb_len = 0;  // valid bytes in file_buffer
};

}  // namespace psdrv
