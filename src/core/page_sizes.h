// The page sizes of the open call and the output ports of the image header.
#pragma once

#include <cstdint>

namespace psdrv {

struct PageSize {
  std::int16_t max_x;  // largest device coordinates, 1/300 inch
  std::int16_t max_y;
};

struct PortChoice {
  std::uint16_t type;
  std::uint8_t number;
};

inline constexpr std::uint8_t kPageSizes = 60;
inline constexpr std::uint8_t kPorts = 7;

// The size at a page-size index; indices past the table give letter.
PageSize page_size_at(std::uint8_t index);
// The port at a port index of the image header; indices past the table give
// the last entry, the DOS file.
PortChoice port_at(std::uint8_t index);

}  // namespace psdrv
