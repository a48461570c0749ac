// Fields set from the configuration file at every open workstation.
#pragma once

#include <cstdint>

#include "core/limits.h"

namespace psdrv {

struct ConfigState {
  std::int16_t send_end_of_job = 1;   // 04h after the final line of the document
  std::int16_t image_compact = 0;     // bit images in the compact form
  std::int16_t colour_output = 0;     // colours as RGB rather than grey
  std::int16_t page_margins[kPageMargins]{};  // device units: two for the width, two for the height
  std::int16_t pfi_enabled = 0;       // read the font information files afterwards
  std::int16_t cfg_pending = 0;       // bytes of file_buffer not yet taken by the line reader
  std::uint16_t cfg_next = 0;         // index in file_buffer of the line reader's next byte
};

}  // namespace psdrv
