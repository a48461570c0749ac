// The page counter and the mark that makes a page end show the page.
#pragma once

#include <cstdint>

namespace psdrv {

struct PageState {
  std::int16_t page_marked = 0;  // 1: the next page end shows the page
  std::int16_t pages_shown = 0;  // pages shown by page ends in this document
  // 1: a drawing call was made since the page began. Nothing the driver
  // writes depends on it; the host reads it to warn of a page that was drawn
  // on but ends without its mark, and so is not printed.
  std::int16_t page_drawn = 0;
};

}  // namespace psdrv
