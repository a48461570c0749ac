// The page counter and the mark that makes a page end show the page.
#pragma once

#include <cstdint>

namespace psdrv {

struct PageState {
  std::int16_t page_marked = 0;  // 1: the next page end shows the page
  std::int16_t pages_shown = 0;  // pages shown by page ends in this document
};

}  // namespace psdrv
