// The preview of a run: the documents that the run delivered, rendered by
// Ghostscript (the gs program) into a PDF file or PNG pictures.
//
// Every document of the run takes part, in the order it was begun: a PDF
// holds all their pages; a PNG file shows the first page, or every page
// when its name holds a page number pattern (%d or %0Nd, such as
// page-%d.png or page-%02d.png), each page's number put in its place, from
// 1. The name is never handed to Ghostscript, so no other '%' in it has a
// meaning. Files of those names are replaced, but never a file that the
// run itself wrote (its document, say): then nothing is replaced. PNG
// pictures have 100 pixels per inch.
//
// Each document is rendered by a Ghostscript of its own, so that none can
// end the rendering of the others (a "quit" ends its own only), with a
// temporary directory of its own and the device's output locked, as the
// resident interpreter runs a job; the pages of several documents are then
// put together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

struct PreviewRun {
  std::string gs;                                        // the Ghostscript program
  std::function<bool(const std::string&)> run_wrote;     // whether the run wrote this file
  std::function<bool()> interrupted;                     // the user asked to stop
  // The line that says where byte `byte` of document `document` (an index
  // of the documents) came from, when Ghostscript stopped at it with an
  // error; empty for none.
  std::function<std::string(std::size_t document, std::uint64_t byte)> trace;
};

// Renders documents through gs into file. Ghostscript's messages go to
// report, each line behind "psdrv: preview: ", followed, when Ghostscript
// stopped a document with an error at a file position, by the line of
// run.trace for the byte before it; and so does the reason when
// nothing could be made (no document, no page, an error of Ghostscript, a
// file that cannot be written, a name that is a file the run wrote, the
// user's interrupt, which ends a Ghostscript at once). Returns true when
// the preview was made.
bool make_preview(const PreviewRun& run, const std::vector<std::string>& documents,
                  const std::string& file, std::ostream& report);

}  // namespace psdrv::host
