// The preview of a run: the documents that the run delivered, rendered by
// Ghostscript (the gs program) into a PDF file or PNG pictures.
//
// Every document of the run takes part, in the order it was begun: a PDF
// holds all their pages; a PNG file shows the first page, or every page
// when its name holds a page number pattern (%d or %0Nd, such as
// page-%d.png or page-%02d.png), each page's number put in its place, from
// 1. The name is never handed to Ghostscript, so no other '%' in it has a
// meaning. Files of those names are replaced. PNG pictures have 100 pixels
// per inch.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace psdrv::host {

enum class PreviewKind { kPdf, kPng };

// The kind a preview file's name asks for (.pdf or .png, in any case);
// empty for any other name.
std::optional<PreviewKind> preview_kind(std::string_view file);

// The name of page `page` of a PNG preview: the name with its first page
// number pattern replaced; empty when the name holds none.
std::optional<std::string> preview_page_name(std::string_view file, int page);

// The Ghostscript program of the machine, gs in PATH; empty when it is not
// installed.
std::string find_ghostscript();

// Renders documents through gs into file. Ghostscript's messages go to
// report, each line behind "psdrv: preview: ", and so does the reason when
// nothing could be made (no document, no page, an error of Ghostscript, a
// file that cannot be written). Returns true when the preview was made.
bool make_preview(const std::string& gs, const std::vector<std::string>& documents,
                  const std::string& file, std::ostream& report);

}  // namespace psdrv::host
