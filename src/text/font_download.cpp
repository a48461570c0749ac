// Font download. The first font of a page's save level is sent inside a
// fresh save level of the page, so that it is defined in the printer from
// the page's own save object on and gone with it at the page end; the driver
// therefore sends it again on every page that uses it. The new save level
// loses what the printer held, which restart_page_save_level forgets or
// sends again. A further font while that level still holds a downloaded one
// is sent into the same level: a restore would throw the earlier font away,
// and texts that take turns in two fonts would send both again at every
// change.
//
// The file is first read through once: a font program cut short inside its
// encrypted part (or a .PFB file cut inside a segment) would leave the
// printer reading the rest of the document as font data, and the job would
// end there; one without its closing zeros and cleartomark would leave a
// mark on the stack. Such a file is not sent at all; the printer then sets
// the text in a font of its own.
#include "text/font_download.h"

#include "config/file_services.h"
#include "config/font_table.h"
#include "core/driver_state.h"
#include "document/save_level.h"
#include "text/outline_file.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

// Opens the file that the last find_font_file found in font_dir; 0 when
// it cannot be opened or its path does not fit.
std::uint16_t open_found_font_file() {
  state.font_path[0] = '\0';
  if (!str_append(state.font_path, sizeof state.font_path, state.font_dir) ||
      !str_append(state.font_path, sizeof state.font_path, found_name())) {
    return 0;
  }
  return file_open(state.font_path);
}

// True when the file may be sent; leaves it at its start. pfa_length is the
// part of a .PFA file to send.
bool font_file_usable(std::uint16_t handle, std::int32_t& pfa_length) {
  const bool whole = state.font_file_kind == kFontFilePfb ? pfb_file_is_whole(handle)
                                                          : pfa_file_is_whole(handle, pfa_length);
  if (!whole) return false;
  file_seek(handle, 0, 0);
  return true;
}

void send_font_file(const FontRecord& font, std::uint16_t handle, std::int32_t pfa_length) {
  ps_put_string("%%BeginFont: ");
  ps_put_string(font_pool_string(font.ps_name));
  ps_put_string("\n");
  if (state.font_file_kind == kFontFilePfb) {
    send_pfb_file(handle);
  } else {
    send_pfa_file(handle, pfa_length);
  }
  ps_put_string("\n%%EndFont\n");
  state.font_in_level = 1;
}

}  // namespace

void download_font(std::int16_t n) {
  if (n < 0 || n >= static_cast<std::int16_t>(kMaxFonts)) return;
  FontRecord& font = state.fonts[n];
  if (state.font_in_level == 0) restart_page_save_level();
  if (find_font_file(font_pool_string(font.file_name)) == 0) return;
  const std::uint16_t handle = open_found_font_file();
  if (handle != 0) {
    std::int32_t pfa_length = 0;
    if (font_file_usable(handle, pfa_length)) send_font_file(font, handle, pfa_length);
    file_close(handle);
  }
  // Also when the file could not be opened or used: the page does not try
  // again with every text.
  font.flags |= kFontDownloaded;
}

}  // namespace psdrv
