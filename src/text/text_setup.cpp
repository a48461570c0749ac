// Text state. The printer keeps the text definitions of a page (font index,
// encoding, size mode and scales, rotation, alignments, underline) as
// variables of the preamble; "sf" makes the font current from them. The
// driver remembers the value it last wrote for each (TextCacheState), so a
// run of texts with the same attributes writes nothing but the colour.
// Every new save level forgets them (reset_page_state), and every page
// re-encodes its fonts and sends its downloadable ones again.
#include "text/text_setup.h"

#include "core/driver_state.h"
#include "graphics/colour.h"
#include "text/font_download.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

constexpr std::int16_t kStyleBits = kFontStyleMask;
constexpr std::int16_t kLastValign = 3;

constexpr PsText kDef("def\n");

// Encoding: the font keeps its own (0) or is re-encoded (1).
std::int16_t put_encoding(std::int16_t n) {
  FontRecord& font = state.fonts[n];
  if ((font.flags & kFontOwnEncoding) != 0) return 0;
  if ((font.flags & kFontEncoded) == 0) {
    static constexpr PsText kEncfont("encfont\n");
    ps_put_made<kNumberTextMax + kEncfont.length>([n](char* out) {
      return ps_make_text(ps_make_int(out, n), kEncfont);
    });
    font.flags |= kFontEncoded;
  }
  return 1;
}

void put_mpf(std::int16_t mpf) {
  if (mpf == state.sent_mpf) return;
  if (mpf == 1) {
    ps_put_text(PsText("/mpf true def\n"));
  } else {
    ps_put_text(PsText("/mpf false def\n"));
  }
  state.sent_mpf = mpf;
}

// The size mode and the two scales; true when the font must be set again.
bool put_size() {
  bool changed = false;
  if (state.text_size_mode != state.sent_size_mode) {
    if (state.text_size_mode == kSizeFromHeight) {
      ps_put_text(PsText("/tszabs true def\n"));
    } else {
      ps_put_text(PsText("/tszabs false def\n"));
    }
    state.sent_size_mode = state.text_size_mode;
    state.sent_xscale = kNothingSent;
    state.sent_yscale = kNothingSent;
    changed = true;
  }
  const bool points = state.text_size_mode == kSizeFromPoints;
  const std::int16_t x = points ? state.text_size_x : state.text_width;
  const std::int16_t y = points ? state.text_size_y : state.text_height;
  if (x != state.sent_xscale || y != state.sent_yscale) {
    // Point sizes in hundredths become device units in the printer.
    static constexpr PsText kX("/txscale ");
    static constexpr PsText kY("/tyscale ");
    static constexpr PsText kPointsX("3 mul 72 div def ");
    static constexpr PsText kPointsY("3 mul 72 div def\n");
    static constexpr PsText kUnitsX("def ");
    ps_put_made<kX.length + kY.length + 2 * kNumberTextMax + kPointsX.length + kPointsY.length>(
        [x, y, points](char* out) {
          out = ps_make_int(ps_make_text(out, kX), x);
          out = points ? ps_make_text(out, kPointsX) : ps_make_text(out, kUnitsX);
          out = ps_make_int(ps_make_text(out, kY), y);
          return points ? ps_make_text(out, kPointsY) : ps_make_text(out, kDef);
        });
    state.sent_xscale = x;
    state.sent_yscale = y;
    changed = true;
  }
  return changed;
}

// One integer definition "/name value def", written when it changes.
template <std::size_t N>
void put_number(const PsText<N>& name, std::int16_t value, std::int16_t& sent) {
  if (value == sent) return;
  ps_put_made<2 * N + kNumberTextMax + kDef.length>([&name, value](char* out) {
    return ps_make_text(ps_make_int(ps_make_text(out, name), value), kDef);
  });
  sent = value;
}

void put_underline() {
  const auto underline = static_cast<std::int16_t>(state.text_effects & kEffectUnderline);
  if (underline == state.sent_underline) return;
  if (underline != 0) {
    ps_put_text(PsText("/tunder true def\n"));
  } else {
    ps_put_text(PsText("/tunder false def\n"));
  }
  state.sent_underline = underline;
}

}  // namespace

std::int16_t pick_font_record() {
  const std::int16_t face = state.text_font;
  const auto style = static_cast<std::int16_t>(state.text_effects & kStyleBits);
  std::int16_t first_of_face = -1;
  for (std::int16_t i = 0; i < state.font_count; ++i) {
    const FontRecord& font = state.fonts[i];
    if (font.face != face) continue;
    if ((font.flags & kStyleBits) == style) return i;
    if (first_of_face < 0) first_of_face = i;
  }
  return first_of_face < 0 ? std::int16_t{0} : first_of_face;
}

std::int16_t text_setup(TextCall call) {
  const std::int16_t n = pick_font_record();
  if ((state.fonts[n].flags & (kFontDownloadable | kFontDownloaded)) == kFontDownloadable) {
    download_font(n);
  }
  const bool set_font_record = n != state.sent_font;
  put_number(PsText("/tface "), n, state.sent_font);
  put_mpf(put_encoding(n));
  put_colour(kColourText);
  const bool set_font = put_size() || set_font_record;
  put_number(PsText("/trotate "), state.text_rotation, state.sent_rotation);
  put_number(PsText("/halign "), state.text_halign, state.sent_halign);
  // Vertical alignments 4 and 5 are drawn as 3 and 2.
  const std::int16_t valign =
      state.text_valign > kLastValign ? static_cast<std::int16_t>(7 - state.text_valign) : state.text_valign;
  put_number(PsText("/valign "), valign, state.sent_valign);
  put_underline();
  if (set_font) ps_put_text(PsText("sf\n"));

  if (state.sent_rotation != 0) return 0;
  if (call == kTextJustified) return (state.sent_halign == 0 && state.sent_valign == 0) ? 1 : 0;
  return 1;
}

}  // namespace psdrv
