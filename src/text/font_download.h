// Outline fonts sent to the printer from their .PFA or .PFB file the first
// time a page uses them.
#pragma once

#include <cstdint>

namespace psdrv {

// Sends the outline file of font record n, framed by "%%BeginFont: " and
// "%%EndFont", and marks the record as downloaded on this page: inside a
// fresh page save level, unless the current one already holds a downloaded
// font. When no outline file is found the save level is all that is written
// and the record stays unmarked, so the next text in that font tries again.
// A file whose font program is not whole is not sent, and the record counts
// as downloaded.
void download_font(std::int16_t n);

}  // namespace psdrv
