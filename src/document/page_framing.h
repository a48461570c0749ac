// Page framing: every page runs inside its own save object svobj, so that
// what a page defined in the printer is gone at its end. A page is shown
// only when something marked it.
#pragma once

namespace psdrv {

// Ends the page: shows it and opens the next if it was marked; in every case
// forgets what the printer was told on it.
void end_page();
// Whether the page in hand was drawn on and is not marked, so that its end
// shows nothing. For the host's warnings; the output does not depend on it.
bool page_drawn_unmarked();
// Opens a page inside the save level just made: its start comment, UserSoP,
// and what the driver holds across save levels (save_level.h).
void begin_page();
// Clears the fonts' per-page bits and the colour marks, and forgets the
// cached colour and text state.
void reset_page_state();
// Forgets the current colour and the text definitions.
void forget_cached_state();
// Closes the last page and the document; the page count is copies times
// the pages shown.
void write_document_trailer();

}  // namespace psdrv
