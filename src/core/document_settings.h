// Document settings stored by the setting escapes. Open workstation resets
// them; the prolog reads them once per document.
#pragma once

#include <cstdint>

namespace psdrv {

struct DocumentSettings {
  std::int16_t landscape = 0;          // non-zero: the page is turned
  std::int16_t copies = 0;             // at least 1 once a workstation is open
  std::int16_t init_option = 0;        // handed to the preamble among the document operands
  std::int16_t init_factor_mode = 0;   // 0, 1 or 2: scale 1, 1.55 or 2.19
  std::int16_t image_mode = 0;         // 0..4, bit-image mode
  std::int16_t image_limit_low = 0;    // first bit-image value
  std::int16_t image_limit_high = 0;   // second bit-image value
};

}  // namespace psdrv
