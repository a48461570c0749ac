#include "document/page_framing.h"

#include "core/driver_state.h"
#include "document/save_level.h"
#include "text/alpha_origin.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

constexpr std::uint8_t kPerPageFontBits = kFontDownloaded | kFontEncoded;
constexpr std::uint8_t kEndOfJob = 0x04;

}  // namespace

void end_page() {
  if (state.page_marked != 0) {
    ps_put_string("%End page\nshowpage svobj restore gr\n");
    ps_put_string("gs /svobj save def\n");
    begin_page();
    state.page_marked = 0;
    state.pages_shown = static_cast<std::int16_t>(state.pages_shown + 1);
  }
  state.page_drawn = 0;
  reset_page_state();
}

bool page_drawn_unmarked() { return state.page_drawn != 0 && state.page_marked == 0; }

void begin_page() {
  ps_put_string("%Begin page\nUserSoP\n");
  // Alpha text starts at the top of every page, a document's first too.
  begin_alpha_page();
  put_held_state();
}

void reset_page_state() {
  for (std::int16_t i = 0; i < state.font_count; ++i) {
    state.fonts[i].flags = static_cast<std::uint8_t>(state.fonts[i].flags & ~kPerPageFontBits);
  }
  // The level that held a downloaded font is gone with them.
  state.font_in_level = 0;
  for (ColourEntry& entry : state.colour_table) entry.defined = 0;
  forget_cached_state();
}

void forget_cached_state() {
  state.last_colour = kColourUnknown;
  state.sent_font = kNothingSent;
  state.sent_size_mode = kNothingSent;
  state.sent_xscale = kNothingSent;
  state.sent_yscale = kNothingSent;
  state.sent_rotation = kNothingSent;
  state.sent_halign = kNothingSent;
  state.sent_valign = kNothingSent;
  state.sent_underline = kNothingSent;
}

void write_document_trailer() {
  // A page shown here is not counted: only page ends count pages.
  if (state.page_marked != 0) ps_put_string("showpage ");
  ps_put_string("svobj restore gr end grestore\n%%Trailer\n%%Pages: ");
  ps_put_int(static_cast<std::int16_t>(state.copies * state.pages_shown));
  ps_put_string("\n%%EOF\n");
  if (state.send_end_of_job != 0) ps_put_char(kEndOfJob);
}

}  // namespace psdrv
