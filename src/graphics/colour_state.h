// The colour table, the direct colours and what the printer's current
// colour is known to be.
#pragma once

#include <cstdint>

namespace psdrv {

inline constexpr std::size_t kColourIndices = 16;
inline constexpr std::size_t kColourKinds = 4;

// Colour kinds, also the order of direct_colour.
enum ColourKind : std::int16_t { kColourLine = 0, kColourMarker = 1, kColourText = 2, kColourFill = 3 };

// last_colour when nothing is known, and after a direct or tinted colour.
inline constexpr std::int16_t kColourUnknown = -2;
inline constexpr std::int16_t kColourDirect = -1;

struct ColourEntry {
  std::int16_t defined = 1;  // 1: the printer's colmap holds this representation
  std::int16_t red = 0;      // thousandths
  std::int16_t green = 0;
  std::int16_t blue = 0;
};

struct DirectColour {
  std::int16_t red = 0;  // thousandths, stored as the host gave them
  std::int16_t green = 0;
  std::int16_t blue = 0;
  std::int16_t grey = 0;
};

struct ColourState {
  // The preamble's colmap starts with the same sixteen colours.
  ColourEntry colour_table[kColourIndices]{
      {1, 1000, 1000, 1000}, {1, 0, 0, 0},       {1, 1000, 0, 0},   {1, 0, 1000, 0},
      {1, 0, 0, 1000},       {1, 0, 1000, 1000}, {1, 1000, 1000, 0}, {1, 1000, 0, 1000},
      {1, 500, 500, 500},    {1, 0, 0, 0},       {1, 500, 0, 0},    {1, 0, 500, 0},
      {1, 0, 0, 500},        {1, 0, 500, 500},   {1, 500, 500, 0},  {1, 500, 0, 500}};
  DirectColour direct_colour[kColourKinds]{};
  std::int16_t last_colour = 0;  // -2 unknown, -1 direct or tinted, else the index selected
};

}  // namespace psdrv
