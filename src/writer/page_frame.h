// The page frame: the largest device coordinates of the page after margins
// and orientation. Points are written with y flipped against page_max_y.
#pragma once

#include <cstdint>

namespace psdrv {

struct PageFrame {
  std::int16_t page_max_x = 2549;  // letter width in device units, minus 1
  std::int16_t page_max_y = 3299;  // letter height in device units, minus 1
};

}  // namespace psdrv
