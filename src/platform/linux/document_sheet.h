// The sheet of a document that the driver wrote, for the runs of
// Ghostscript that print it (port type 3 and psdrv's preview): without one
// Ghostscript draws every page on its default paper, and a page larger than
// that loses its far part. The size comes from the bounding box of the
// document's header comments, "%%BoundingBox: 0 0 W-1 H-1", which the
// prolog writes from the page frame.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace psdrv {

struct SheetSize {
  int width = 0;   // points
  int height = 0;
};

// How far into a document its bounding box is looked for: the driver's
// first block of output.
inline constexpr std::size_t kSheetSearchBytes = 1024;

// The sheet of the document whose first bytes are start: the bounding box
// among its header comments (before "%%EndComments", within the first
// kSheetSearchBytes); empty without one, or with a box that does not start
// at 0 0.
std::optional<SheetSize> document_sheet(std::string_view start);

// PostScript that gives the page device a sheet of that size, to run
// before the document. The document may still ask for another.
std::string sheet_request(const SheetSize& sheet);

}  // namespace psdrv
