// The copy of an included file's PostScript part, block by block through
// file_buffer. The last bytes of each block are held back: they are filtered
// with the block, sent only with the next one and filtered there again, so
// that a word which straddles two reads is met whole in one of them, with the
// bytes on both sides of it.
//
// A binary header's section ends where its length says: the bytes after it
// in the last block (a preview image) are neither filtered nor sent.
#include <algorithm>

#include "config/file_services.h"
#include "core/driver_state.h"
#include "document/include_file.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

// One byte more than the longest word: the byte after a word decides whether
// the word stands on its own.
constexpr auto kHeldBytes = static_cast<std::int16_t>(kIncludedLongestWord + 1);

void send_bytes(std::int32_t count) {
  if (count > 0) ps_put_bytes(state.file_buffer, static_cast<std::size_t>(count));
}

}  // namespace

void copy_included_file() {
  read_included_block_at(state.inc_start);
  std::int16_t held = 0;
  for (;;) {
    // The bytes of the buffer that belong to the PostScript part, and
    // whether the part ends with them.
    std::int32_t part = state.inc_fill;
    const bool part_ends_here = state.inc_read >= state.inc_remaining;
    if (state.inc_kind == kIncludedBinaryHeader && part_ends_here) {
      part = held + std::clamp<std::int32_t>(state.inc_remaining, 0, state.inc_fill - held);
    }
    filter_included_block(state.file_buffer, static_cast<std::size_t>(part), part_ends_here);
    state.inc_remaining -= state.inc_read;
    if (part_ends_here) {
      send_bytes(part);
      return;
    }
    held = std::min(kHeldBytes, state.inc_fill);
    send_bytes(state.inc_fill - held);

    std::copy(state.file_buffer + (state.inc_fill - held), state.file_buffer + state.inc_fill,
              state.file_buffer);
    state.inc_read = static_cast<std::int16_t>(
        file_read(state.inc_handle, state.file_buffer + held,
                  static_cast<std::uint16_t>(kFileBufferSize - static_cast<std::size_t>(held))));
    if (state.inc_read == 0) {
      // The file ended before its PostScript part did: the held bytes are
      // the last, and their end is a word boundary after all.
      filter_included_block(state.file_buffer, static_cast<std::size_t>(held), true);
      send_bytes(held);
      return;
    }
    state.inc_fill = static_cast<std::int16_t>(state.inc_read + held);
  }
}

}  // namespace psdrv
