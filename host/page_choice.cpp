/*
 * Turns the script reader's words into a PageChoice; when the reader refuses the value, page stays
 * empty beside the reader's error.
 */
#include "page_choice.h"

#include "papers.h"

namespace psdrv::host {

PageReading read_page_choice(std::string_view value) {
  PageReading reading;
  const std::optional<script::PageWords> words = script::read_page_words(value, reading.error);
  if (!words) return reading;
  PageChoice page;
  page.index = words->page;
  page.width = words->width;
  page.height = words->height;
  reading.page = page;
  return reading;
}

}  // namespace psdrv::host
