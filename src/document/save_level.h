// Save levels in the middle of a document. Every "svobj restore ... save"
// (a page start, a downloaded font, an included file) hands the printer back
// the state the preamble defined: solid lines one unit wide, no clip, the
// preamble's "/mpf", the page's own origin. The driver keeps the host's line
// state and clip across them, so it sends them again here, forgets what it
// had written for "/mpf" so that the next text writes it again, and moves
// the origin again where alpha text had moved it. Every new save level goes
// through put_held_state (the one an included file runs in through its
// origin part only), so no part of the driver has its own copy of this.
#pragma once

namespace psdrv {

// Writes "svobj restore gr gs /svobj save def\n": the page's save level is
// closed and a fresh one opened without ending the page.
void put_new_save_level();
// Sends again what the driver still holds after a new save level: the line
// state where it differs from a fresh level's, the clip while clipping is on,
// the raise of alpha superscript or subscript, and forgets the "/mpf" it had
// sent.
void put_held_state();
// The new save level an included file runs in: the file starts from the
// preamble's line state and with a clip of its own (within the host's), so
// of the held state only the origin is moved again, as alpha text moved it.
void start_included_file_save_level();
// A new save level in the middle of a page (around a downloaded font, after
// an included file): the restore and save, the page-state reset, the held
// state again, and the move of the page past the alpha text windows skipped
// on it.
void restart_page_save_level();

}  // namespace psdrv
