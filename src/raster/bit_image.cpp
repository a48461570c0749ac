// Bit images. Escape 23 names an image file of bit planes and a rectangle;
// the driver reads the file's header, fits the image into the rectangle
// (image_fit), and writes one self-contained piece of PostScript:
//
//   smax patlen /vrep 0 def /patlen ed dup string /scan ed /smax ed
//   gs <the rectangle's units> np mto lto lto lto clip save
//   [high low mode-1 ss]                      only when escape 32 set them
//   width height x y translate scale          the unit square is the placed area
//   w h bits|false [w 0 0 -h 0 h ]grayimg|fstimg|decode<LF>
//   <the scan lines in the form of the procedure>
//   restore gr
//
// One plane goes out in the fast form, or in the compact form when the
// configuration asks for it; more planes in the grey form. The clip stays
// inside the gs ... gr pair, so that the page is no longer clipped once the
// image is done. A file that cannot be opened or whose header the driver
// cannot write an image from writes nothing at all.
#include "raster/bit_image.h"

#include "config/file_services.h"
#include "core/driver_state.h"
#include "graphics/point_lists.h"
#include "raster/image_data.h"
#include "raster/image_header.h"
#include "writer/int_math.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

// int_in words of escape 23 before the file name.
constexpr int kNameFirstWord = 5;

// Bits 0 to 2 from the three switches; the alignments shifted in, as the
// host's values give them (horizontal 3 sets both of its bits, 4 reaches
// into the vertical ones).
std::uint8_t options_from_call() {
  unsigned flags = 0;
  if (state.int_in[0] != 0) flags |= kImageKeepAspect;
  if (state.int_in[1] != 0) flags |= kImageWholeX;
  if (state.int_in[2] != 0) flags |= kImageWholeY;
  flags |= static_cast<unsigned>(static_cast<std::uint16_t>(state.int_in[3])) << 3;
  flags |= static_cast<unsigned>(static_cast<std::uint16_t>(state.int_in[4])) << 5;
  return static_cast<std::uint8_t>(flags & 0xFF);
}

// The name from int_in[5] on, one character per word. A longer name than
// the buffer holds is refused rather than cut: a cut name would open
// another file.
bool name_from_call() {
  const int chars = state.control[kCtlIntInCount] - kNameFirstWord;
  if (chars > static_cast<int>(kImageNameChars)) return false;
  int i = 0;
  for (; i < chars; ++i) {
    state.image_name[i] = static_cast<char>(state.int_in[kNameFirstWord + i] & 0xFF);
  }
  state.image_name[i] = '\0';
  return true;
}

// Bytes per scan string: one plane line; one 4-bit sample per pixel up to
// 4 planes; one byte per pixel above.
std::int16_t scan_string_length(std::int32_t a) {
  const std::int32_t lw = state.img_line_width;
  if (state.img_planes == 1) return static_cast<std::int16_t>(a);
  if (state.img_planes <= kNibbleSamplePlanes) return static_cast<std::int16_t>((lw + 1) / 2);
  return static_cast<std::int16_t>(lw);
}

// Bits per sample as grayimg is told them: the plane count for 2, 4 and 8
// planes, else the sample they are written in.
std::int16_t bits_per_sample() {
  switch (state.img_planes) {
    case 2: return 2;
    case 3:
    case 4: return 4;
    default: return 8;
  }
}

// Written only when escape 32 has been used with values other than those
// of open workstation.
void put_bit_image_values() {
  if (state.image_mode == 0 && state.image_limit_low < 0 && state.image_limit_high <= 0) return;
  ps_put_int(state.image_limit_high);
  ps_put_int(state.image_limit_low);
  ps_put_int(static_cast<std::int16_t>(state.image_mode - 1));
  ps_put_string("ss\n");
}

// The corners of the whole device units that the target rectangle covers,
// as the placed area covers its own: from the left edge of target_left to
// the right edge of target_right, from the bottom edge of target_bottom to
// the top edge of target_top. A point stands for a unit's lower left corner
// in the printer, so the right and top edges lie one unit further on; at
// the end of the 16-bit range the edge stays at the last unit.
void put_target_clip_corners() {
  const auto further = [](std::int16_t value, int step) {
    return static_cast<std::int16_t>(fits_int16(value + step) ? value + step : value);
  };
  put_rectangle_corners(state.target_left, state.target_bottom, further(state.target_right, 1),
                        further(state.target_top, -1));
}

}  // namespace

void image_emit() {
  const std::int16_t lw = state.img_line_width;
  const std::int16_t n = state.img_lines;
  const auto a = static_cast<std::uint16_t>((std::int32_t{lw} + 7) / 8);

  ps_put_int(scan_string_length(a));
  ps_put_int(state.img_pattern_len);
  ps_put_string("/vrep 0 def /patlen ed dup string /scan ed /smax ed\n");

  ps_put_string("gs ");
  put_target_clip_corners();
  ps_put_string("np mto lto lto lto clip save\n");
  put_bit_image_values();

  ps_put_int(static_cast<std::int16_t>(state.place_right - state.place_left + 1));
  ps_put_int(static_cast<std::int16_t>(state.place_bottom - state.place_top + 1));
  ps_put_point(state.place_left, state.place_bottom);
  ps_put_string("translate scale\n");

  ps_put_int(lw);
  ps_put_int(n);
  if (state.img_planes > 1) {
    ps_put_int(bits_per_sample());
    ps_put_string("[");
  } else {
    ps_put_string("false[");
  }
  ps_put_int(lw);
  ps_put_string("0 0 ");
  ps_put_int(static_cast<std::int16_t>(-n));
  ps_put_int(0);
  ps_put_int(n);

  if (state.img_planes > 1) {
    ps_put_string("]grayimg");
    ps_put_char('\n');
    img_put_grey(a);
  } else if (state.image_compact == 0) {
    ps_put_string("]fstimg");
    ps_put_char('\n');
    img_put_fast(a);
  } else {
    ps_put_string("]decode");
    ps_put_char('\n');
    img_put_compact(a);
  }
  ps_put_string("restore gr ");
}

void bit_image_escape() {
  state.image_flags = options_from_call();
  state.target_left = state.place_left = state.pts_in[0].x;
  state.target_top = state.place_top = state.pts_in[0].y;
  state.target_right = state.place_right = state.pts_in[1].x;
  state.target_bottom = state.place_bottom = state.pts_in[1].y;
  if (!name_from_call()) return;

  state.image_file = file_open(state.image_name);
  if (state.image_file == 0) return;
  image_read_header();
  if (state.img_count > 0) image_emit();
  file_close(state.image_file);
  state.image_file = 0;
}

}  // namespace psdrv
