// Outline fonts sent to the printer from their .PFA or .PFB file the first
// time a page uses them.
#pragma once

#include <cstdint>

namespace psdrv {

// Sends the outline file of font record n inside a fresh page save level,
// framed by "%%BeginFont: " and "%%EndFont", and marks the record as
// downloaded on this page. When no outline file is found the save level is
// all that is written and the record stays unmarked, so the next text in
// that font tries again.
void download_font(std::int16_t n);

}  // namespace psdrv
