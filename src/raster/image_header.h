// The header of an image file: 16-bit words stored high byte first.
//   0 version (not examined)   1 header length in words   2 planes
//   3 pattern length   4, 5 pixel width and height   6 scan line width in
//   pixels   7 scan lines   8 (when present) bit 0: the planes are grey
#pragma once

#include <cstdint>

namespace psdrv {

// Swaps the two bytes of each of the n words at words.
void swap_words(std::uint16_t n, std::uint8_t* words);

// Reads and checks the header of image_file, fills the image state, primes
// the reader and fits the image into the target rectangle. Leaves img_count
// positive when the image can be drawn, 0 otherwise.
void image_read_header();

}  // namespace psdrv
