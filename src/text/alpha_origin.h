// Alpha text moves the origin of the page: superscript and subscript raise
// and lower everything after them, and escape 21 moves the rest of the page
// below a window. A restore of the page's save level (a page end, a font
// download, an included file) gives the printer its origin back; the
// driver sends these moves again, so that switching superscript off
// afterwards does not shift the rest of the page and alpha text does not
// run back over its earlier lines.
#pragma once

#include <cstdint>

namespace psdrv {

// The moves of superscript (up 20 device units) and subscript (down 10).
inline constexpr const char* kSuperscriptOn = "0 20 translate\n";
inline constexpr const char* kSuperscriptOff = "0 -20 translate\n";
inline constexpr const char* kSubscriptOn = "0 -10 translate\n";
inline constexpr const char* kSubscriptOff = "0 10 translate\n";

// A page has begun: its start-of-page definitions are due and no window has
// moved it.
void begin_alpha_page();
// Moves the origin again as alpha text had moved it: raised or lowered while
// superscript or subscript is on, and down past the windows escape 21
// skipped on this page (none right after a page start). Part of what every
// new save level sends, and of what follows a greset.
void put_alpha_origin();
// How far down the page, in device units, put_alpha_origin moves what is
// drawn after it: 20 up for superscript, 10 down for subscript, and the
// windows skipped.
std::int32_t alpha_origin_drop();

}  // namespace psdrv
