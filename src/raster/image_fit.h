// Where the image goes: from the target rectangle, the options of
// image_flags and the image's size and pixel shape to the placed area.
#pragma once

#include <cstdint>
#include <optional>

namespace psdrv {

// The height, in device units, that keeps the image's aspect ratio at width
// w; nothing when the conversion leaves 16 bits.
std::optional<std::int16_t> height_for_width(std::int32_t w);
// The width that keeps the aspect ratio at height h.
std::optional<std::int16_t> width_for_height(std::int32_t h);

// Sets place_left, place_right, place_top and place_bottom from the target
// rectangle. Returns false, and the image is not drawn, when the placed area
// is empty or does not fit 16-bit device coordinates.
bool image_fit();

}  // namespace psdrv
