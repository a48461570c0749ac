// The printer's text state: brought up to date before every text.
#pragma once

#include <cstdint>

namespace psdrv {

// Who sets text; the justified form has a fast procedure only when the text
// is neither rotated nor aligned.
enum TextCall : std::int16_t {
  kTextAlpha = -1,
  kTextGraphic = 0,
  kTextJustified = 10,
  kTextPositioned = 11,
};

// The font record for the current face and style: the first with both, else
// the first of the face, else record 0.
std::int16_t pick_font_record();

// Sends the font if the page still needs it, re-encodes it once a page, and
// writes every text definition that differs from what the printer was last
// told, then "sf" if the font or its size changed. Returns 1 when the
// caller may use the fast form of its procedure (no rotation; for justified
// text also both alignments 0), else 0.
std::int16_t text_setup(TextCall call);

}  // namespace psdrv
