// The state of the bit-image escape: the options and rectangles of the
// current call, the fields of the image header, the grey map, and the buffers
// through which the image file is read and its scan lines are expanded.
// Every field is set afresh by each escape 23; nothing carries over from one
// image to the next.
#pragma once

#include <cstdint>

#include "core/limits.h"

namespace psdrv {

// Bits of image_flags.
enum ImageFlag : std::uint8_t {
  kImageKeepAspect = 0x01,
  kImageWholeX = 0x02,
  kImageWholeY = 0x04,
  kImageCentreX = 0x08,
  kImageRightX = 0x10,
  kImageMiddleY = 0x20,
  kImageBottomY = 0x40,
};

struct RasterState {
  std::uint8_t image_flags = 0;  // from int_in[0..4], see ImageFlag
  // The rectangle as given: x1, x2, y1, y2 in device units.
  std::int16_t target_left = 0;
  std::int16_t target_right = 0;
  std::int16_t target_top = 0;
  std::int16_t target_bottom = 0;
  // The area the image finally covers.
  std::int16_t place_left = 0;
  std::int16_t place_right = 0;
  std::int16_t place_top = 0;
  std::int16_t place_bottom = 0;
  char image_name[kImageNameChars + 1]{};
  std::uint16_t image_file = 0;  // handle of the open image file, 0 when none

  // Header words 2 to 8.
  std::int16_t img_planes = 0;
  std::int16_t img_pattern_len = 0;
  std::int16_t img_pixel_w = 0;
  std::int16_t img_pixel_h = 0;
  std::int16_t img_line_width = 0;
  std::int16_t img_lines = 0;
  std::int16_t img_grey = 0;                      // 1: plane bits are a grey level
  std::uint8_t grey_map[kGreyMapSize]{};          // colour index to grey, 0 black .. 15 white
  std::int16_t grey_shift = 0;                    // fills the written sample

  // The reader: one kept byte and a block, so that the next byte can be
  // looked at and the last one given back.
  std::uint8_t img_buf[kImageBufferSize]{};
  std::int16_t img_pos = 0;     // next unread byte of img_buf
  std::int16_t img_count = 0;   // valid bytes in img_buf; 0: nothing to draw
  std::int16_t img_ended = 0;   // 1 once the file has run out inside the image data

  // The header after word 1; then the pattern and the bit string of the run
  // being expanded.
  std::uint8_t img_scratch[kImageScratchSize]{};
  // The plane lines of one scan line of a grey image; plane p from byte p x a.
  std::uint8_t plane_buffer[kPlaneBufferSize]{};
};

}  // namespace psdrv
