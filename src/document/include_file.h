// Escape 30: a PostScript file, plain or behind the binary header of an
// encapsulated drawing, placed into a rectangle of the page. The driver reads
// the file's bounding box, maps it onto the rectangle, clips to it, and copies
// the file between "%%BeginFile:" and "%%EndFile" with the operators that
// would end or wipe the page blanked and the file's own set-up calls sent to
// the preamble's substitutes. Save levels before and after it keep whatever
// the file changes from reaching the rest of the page.
#pragma once

#include <cstddef>
#include <cstdint>

namespace psdrv {

// The handler of escape 30.
void include_file();
// Whether the last escape 30 asked to place a file (int_in[0] 1) placed it;
// a query for the host, which changes nothing the driver writes.
bool last_include_placed();

// Reads up to one buffer from position into file_buffer (inc_read and
// inc_fill are the bytes read).
void read_included_block_at(std::int32_t position);
// Learns the size of the open file, reads its first block, checks its header
// and finds its bounding box. False when the file is not to be placed.
bool read_included_header();
// Sets inc_kind (and for a binary header inc_start and inc_remaining) from
// the first block in file_buffer.
void check_included_header();
// Reads llx, lly, urx, ury into inc_box, from the trailer when the header
// defers the box there. False when there is no box.
bool find_bounding_box();
// Reads the last block of the PostScript part; returns the byte after the
// trailer's "%%BoundingBox:", or null when there is none.
const std::uint8_t* find_trailer_bounding_box();

// The target rectangle after the fit, and the sizes the scale line writes.
struct IncludedPlacement {
  std::int16_t x0 = 0;  // upper left corner, device units
  std::int16_t y0 = 0;
  std::int16_t x1 = 0;  // lower right corner
  std::int16_t y1 = 0;
  std::int16_t width = 0;       // W, device units
  std::int16_t height = 0;      // H
  std::int16_t box_width = 0;   // bw, points
  std::int16_t box_height = 0;  // bh
};

// Fits inc_box into the rectangle of pts_in[0] and pts_in[1], keeping the
// box's proportions when asked. False when nothing can be placed: a box or
// a rectangle without width or height, or numbers beyond 16 bits.
bool place_included_box(bool keep_proportions, IncludedPlacement& placement);
// The clip to the rectangle and the translate and scale lines.
void put_included_placement(const IncludedPlacement& placement);

// Copies the PostScript part of the open file to the output, filtered.
void copy_included_file();

// The longest word that the filter blanks or renames: the copy holds back one
// byte more between reads, so that every such word is met whole, with the
// byte after it, within one block.
inline constexpr std::size_t kIncludedLongestWord = 12;  // "initgraphics"

// Blanks the removed operators and renames the set-up calls in
// block[0, length); the first byte is never changed. part_ends_here: the
// PostScript part ends with the block's last byte, so that the end counts
// as a word boundary.
void filter_included_block(std::uint8_t* block, std::size_t length, bool part_ends_here);

}  // namespace psdrv
