#include "document/document_prolog.h"

#include <algorithm>

#include "config/file_services.h"
#include "config/font_table.h"
#include "core/driver_state.h"
#include "document/page_framing.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

constexpr std::uint8_t kDosEndOfFile = 0x1A;
// The preamble's page operands are the page plus an inch, capped.
constexpr std::int16_t kMarginPoints = 72;
constexpr std::int16_t kMaxDocumentWidth = 842;
constexpr std::int16_t kMaxDocumentHeight = 1853;

// Prints an error page and stops the job on a printer that lacks the
// preamble's dictionary.
constexpr const char* kPreambleGuard =
    "currentdict /yaxdict known not {\n"
    "/Times-Roman findfont 12 scalefont setfont newpath 72 700 moveto\n"
    "(Error:  the YAX PostScript preamble is not available on your)show\n"
    "newpath 72 686 moveto\n"
    "(  printer.  Pre-download the preamble or include it with)show\n"
    "newpath 72 672 moveto(  your print job.)show\n"
    "newpath 72 658 moveto(This print job has been aborted.)show\n"
    "showpage stop}if yaxdict begin\n";

void write_scale_operand() {
  switch (state.init_factor_mode) {
    case 1: ps_put_string("1.55 "); break;
    case 2: ps_put_string("2.19 "); break;
    default: ps_put_int(1); break;
  }
}

}  // namespace

bool write_document_header() {
  ps_put_string("%!PS-Adobe-1.0\n%%Title: YAX Document\n");
  ps_put_string("%%Creator: YAX\n%%Pages: (atend)\n");
  return state.output_suppressed == 0;
}

void write_document_prolog() {
  const std::int16_t width = page_width_points(state.page_max_x);
  const std::int16_t height = page_height_points(state.page_max_y);
  ps_put_string("%%BoundingBox: 0 0 ");
  ps_put_int(static_cast<std::int16_t>(width - 1));
  ps_put_int(static_cast<std::int16_t>(height - 1));
  ps_put_string("\n%%EndComments\n");

  copy_preamble_file("ps1.pre");
  copy_preamble_file("ps2.pre");
  ps_put_string("gsave\n");
  ps_put_string(kPreambleGuard);

  ps_put_int(std::min(static_cast<std::int16_t>(width + kMarginPoints), kMaxDocumentWidth));
  ps_put_int(std::min(static_cast<std::int16_t>(height + kMarginPoints), kMaxDocumentHeight));
  ps_put_int(state.init_option);
  ps_put_int(state.copies);
  ps_put_string(paper_name(state.page_max_x, state.page_max_y));
  ps_put_string("YAXINIDOC yaxinit\n");

  write_scale_operand();
  ps_put_int(state.page_max_x);
  ps_put_int(static_cast<std::int16_t>(state.page_max_x + 1));
  ps_put_int(static_cast<std::int16_t>(state.page_max_y + 1));
  if (state.landscape == 0) {
    ps_put_string("false ");
  } else {
    // From here on points are flipped against the turned page.
    std::swap(state.page_max_x, state.page_max_y);
    ps_put_string("true ");
  }
  ps_put_string("YAXMATINI\n");

  write_font_array();
  ps_put_string("/svobj save def\n");
  begin_page();
}

void copy_preamble_file(const char* name) {
  char path[kDriverFilePathSize] = "";
  if (!driver_path(path, sizeof path, name)) return;
  const std::uint16_t handle = file_open(path);
  if (handle == 0) return;
  for (;;) {
    const std::uint16_t count = file_read(handle, state.file_buffer, kFileBufferSize);
    if (count == 0) break;
    // The runs between the end-of-file marks, which are dropped.
    const std::uint8_t* run = state.file_buffer;
    const std::uint8_t* const end = state.file_buffer + std::min<std::size_t>(count, kFileBufferSize);
    for (const std::uint8_t* at = run; at != end; ++at) {
      if (*at != kDosEndOfFile) continue;
      ps_put_bytes(run, static_cast<std::size_t>(at - run));
      run = at + 1;
    }
    ps_put_bytes(run, static_cast<std::size_t>(end - run));
  }
  file_close(handle);
}

void write_font_array() {
  ps_put_string("/fonts ");
  ps_put_int(state.font_count);
  ps_put_string("array def /fpt 0 def\n");
  for (std::int16_t i = 0; i < state.font_count; ++i) {
    const FontRecord& font = state.fonts[i];
    // G names the re-encoded copy of the font.
    ps_put_string((font.flags & kFontOwnEncoding) != 0 ? "/" : "/G");
    ps_put_string(font_pool_string(font.ps_name));
    ps_put_string(" addfont\n");
  }
}

}  // namespace psdrv
