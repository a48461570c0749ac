// The fit follows the options in a fixed order: the size first (stretched,
// whole multiples of the image's size, or its aspect ratio, alone or with
// whole multiples), then the alignment inside the rectangle. Only the right
// and bottom edges move with the size; the alignment then shifts the area.
// The arithmetic is that of 16-bit words: sizes are whole device units, and
// each aspect conversion rounds twice, once for the image's lines per pixel
// of width and once for the shape of its pixels.
#include "raster/image_fit.h"

#include <cstdlib>
#include <limits>

#include "core/driver_state.h"
#include "writer/int_math.h"

namespace psdrv {
namespace {

using Size = std::int32_t;

// mul_div_round with every operand a 16-bit value and a quotient that stays
// clear of the ends of the 16-bit range, where mul_div_round would cut it.
std::optional<std::int16_t> scaled(Size a, Size b, Size c) {
  if (!fits_int16(a) || !fits_int16(b) || !fits_int16(c) || c == 0) return std::nullopt;
  const std::int64_t exact = static_cast<std::int64_t>(a) * b / c;
  if (std::llabs(exact) >= std::numeric_limits<std::int16_t>::max()) return std::nullopt;
  return mul_div_round(static_cast<std::int16_t>(a), static_cast<std::int16_t>(b),
                       static_cast<std::int16_t>(c));
}

// The largest whole multiple of unit not above x, but never less than unit.
Size multiple(Size x, Size unit) { return x > unit ? (x / unit) * unit : unit; }

// A size from a conversion that left 16 bits is larger than any rectangle.
bool below(const std::optional<std::int16_t>& size, Size limit) { return size && *size < limit; }

struct Area {
  Size width = 0;
  Size height = 0;
  bool ok = true;  // false: a size the area needs leaves 16 bits
};

// A width and the height that keeps the aspect ratio, and the other way.
Area with_height_for(Size width) {
  const std::optional<std::int16_t> h = height_for_width(width);
  return {width, h.value_or(0), h.has_value()};
}
Area with_width_for(Size height) {
  const std::optional<std::int16_t> w = width_for_height(height);
  return {w.value_or(0), height, w.has_value()};
}

// Aspect ratio with whole multiples in both directions: the width by whole
// multiples first; if the height that belongs to it is too tall, the height
// by whole multiples of what the rectangle holds, and the width from it.
Area fit_aspect_whole_both(Size w_box, Size h_box, Size lw, Size n) {
  Area area = with_height_for(multiple(w_box, lw));
  if (area.ok && area.height <= h_box) {
    area.height = multiple(area.height, n);
    return area;
  }
  area = with_width_for(multiple(h_box, n));
  area.width = multiple(area.width, lw);
  return area;
}

using Conversion = std::optional<std::int16_t> (*)(Size);

// Aspect ratio with whole multiples in one direction: the largest multiple
// of unit whose size along it and the size across that belongs to it both
// stay strictly inside the rectangle, but at least one unit.
Size largest_inside(Size unit, Size along_box, Size across_box, Conversion across_for) {
  Size i = 1;
  while (i * unit < along_box && below(across_for(i * unit), across_box)) ++i;
  if (i > 1) --i;
  return i * unit;
}

// Aspect ratio alone: the full height if the width that belongs to it fits,
// otherwise the full width.
Area fit_aspect(Size w_box, Size h_box) {
  const Area full_height = with_width_for(h_box);
  if (full_height.ok && w_box >= full_height.width) return full_height;
  return with_height_for(w_box);
}

Area fit_size(std::uint8_t flags, Size w_box, Size h_box) {
  const Size lw = state.img_line_width;
  const Size n = state.img_lines;
  const bool whole_x = (flags & kImageWholeX) != 0;
  const bool whole_y = (flags & kImageWholeY) != 0;
  if ((flags & kImageKeepAspect) == 0) {
    return {whole_x ? multiple(w_box, lw) : w_box, whole_y ? multiple(h_box, n) : h_box, true};
  }
  if (whole_x && whole_y) return fit_aspect_whole_both(w_box, h_box, lw, n);
  if (whole_x) return with_height_for(largest_inside(lw, w_box, h_box, height_for_width));
  if (whole_y) return with_width_for(largest_inside(n, h_box, w_box, width_for_height));
  return fit_aspect(w_box, h_box);
}

// The shift that aligns the far edge: half the free space (truncated toward
// zero) when centred, all of it when at the far side.
Size alignment_shift(std::uint8_t flags, std::uint8_t centre, std::uint8_t far, Size free) {
  if ((flags & centre) != 0) return free / 2;
  if ((flags & far) != 0) return free;
  return 0;
}

}  // namespace

std::optional<std::int16_t> height_for_width(Size w) {
  const std::optional<std::int16_t> lines = scaled(w, state.img_lines, state.img_line_width);
  if (!lines) return std::nullopt;
  return scaled(*lines, state.img_pixel_h, state.img_pixel_w);
}

std::optional<std::int16_t> width_for_height(Size h) {
  const std::optional<std::int16_t> pixels = scaled(h, state.img_line_width, state.img_lines);
  if (!pixels) return std::nullopt;
  return scaled(*pixels, state.img_pixel_w, state.img_pixel_h);
}

bool image_fit() {
  const std::uint8_t flags = state.image_flags;
  const Size w_box = Size{state.target_right} - state.target_left + 1;
  const Size h_box = Size{state.target_bottom} - state.target_top + 1;
  const Area area = fit_size(flags, w_box, h_box);
  if (!area.ok || area.width == 0 || area.height == 0) return false;

  Size left = state.place_left;
  Size top = state.place_top;
  Size right = left - 1 + area.width;
  Size bottom = top - 1 + area.height;
  const Size dx = alignment_shift(flags, kImageCentreX, kImageRightX, state.target_right - right);
  const Size dy = alignment_shift(flags, kImageMiddleY, kImageBottomY, state.target_bottom - bottom);
  left += dx;
  right += dx;
  top += dy;
  bottom += dy;
  // Every corner and both sizes are written as 16-bit numbers.
  if (!fits_int16(left) || !fits_int16(right) || !fits_int16(top) || !fits_int16(bottom) ||
      !fits_int16(area.width) || !fits_int16(area.height)) {
    return false;
  }
  state.place_left = static_cast<std::int16_t>(left);
  state.place_right = static_cast<std::int16_t>(right);
  state.place_top = static_cast<std::int16_t>(top);
  state.place_bottom = static_cast<std::int16_t>(bottom);
  return true;
}

}  // namespace psdrv
