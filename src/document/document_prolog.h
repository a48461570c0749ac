// The head of every document: the four header lines that open workstation
// writes at once, and the prolog that the dispatcher writes before the first
// call that is not a pure setting.
#pragma once

#include <cstdint>

namespace psdrv {

// The four header lines. True when output is still on afterwards.
bool write_document_header();

// Bounding box, preamble files, guard, the initialisation lines, the font
// array and the start of the first page. Swaps the page frame for landscape.
void write_document_prolog();

// Copies a file of the driver directory to the output unchanged, except for
// the DOS end-of-file byte 1Ah; a file that cannot be opened is skipped.
void copy_preamble_file(const char* name);

// "/fonts n array def /fpt 0 def" and one addfont line per font record.
void write_font_array();

// The page width and height in points for the largest device coordinates.
std::int16_t page_width_points(std::int16_t max_x);
std::int16_t page_height_points(std::int16_t max_y);
// The paper name the preamble knows the page by, with its trailing blank.
const char* paper_name(std::int16_t max_x, std::int16_t max_y);

}  // namespace psdrv
