// The graphics attributes of the open workstation: what the attribute calls
// stored, and the line type and width as last written to the printer.
#pragma once

#include <cstdint>

namespace psdrv {

inline constexpr std::size_t kUserPatternBytes = 32;
// The longest user dash, of 0x1111, has 25 characters: "[0 12 4 12 4 12 4
// 12 4 0]". No style is written with more than 10 numbers.
inline constexpr std::size_t kUserDashSize = 26;  // 25 characters and the NUL

// Line decorations of line_begin_style and line_end_style.
enum LineEndStyle : std::int16_t { kLineEndSquare = 0, kLineEndArrow = 1, kLineEndRound = 2 };

// Fill interiors.
enum FillInterior : std::int16_t {
  kInteriorHollow = 0,
  kInteriorSolid = 1,
  kInteriorPattern = 2,
  kInteriorHatch = 3,
  kInteriorUser = 4,
};

// Bits of text_effects: the font style (bold, light, italic) and underline.
inline constexpr std::int16_t kEffectBold = 1;
inline constexpr std::int16_t kEffectLight = 2;
inline constexpr std::int16_t kEffectItalic = 4;
inline constexpr std::int16_t kEffectUnderline = 8;
inline constexpr std::int16_t kEffectBits = 0x0F;

// Where the size of graphic text comes from (text_size_mode).
enum TextSizeMode : std::int16_t { kSizeFromPoints = 0, kSizeFromHeight = 1, kSizeFromDevice = 2 };

struct AttributeState {
  std::int16_t line_type = 1;           // 1..7, as last written
  std::int16_t line_width = 1;          // odd, as last written
  std::int16_t line_begin_style = 0;
  std::int16_t line_end_style = 0;
  std::int16_t line_colour_sel = 1;     // colour index, or -1 for the direct colour
  std::int16_t marker_colour_sel = 1;
  std::int16_t text_colour_sel = 1;
  std::int16_t fill_colour_sel = 1;
  std::int16_t fill_colour_index = 1;   // last index of opcode 25; 0 skips tints and patterns
  std::int16_t marker_type = 3;
  std::int16_t marker_height = 32;
  std::int16_t fill_interior = kInteriorHollow;
  std::int16_t fill_style = 1;
  std::int16_t fill_tint = 0;           // thousandths: 0 the full colour
  std::int16_t perimeter_on = 1;
  std::int16_t perimeter_line_attrs = 0;
  std::int16_t write_mode = 1;
  std::int16_t pattern_angle = 0;       // 0, 900, 1800 or 2700
  // The user fill pattern: row 0 first, two bytes a row, leftmost pixel in
  // the top bit. At load it holds a small framed box.
  std::uint8_t user_pattern[kUserPatternBytes]{
      0x00, 0x00, 0x00, 0x00, 0x3f, 0xfc, 0x20, 0x04, 0x20, 0x04, 0x2e, 0x74, 0x2e, 0x54,
      0x2e, 0x54, 0x2e, 0x54, 0x2e, 0x54, 0x2e, 0x74, 0x20, 0x04, 0x20, 0x04, 0x3f, 0xfc,
      0x00, 0x00, 0x00, 0x00};
  char user_dash[kUserDashSize] = "[]";  // dash array of line type 7
  std::int16_t user_dash_offset = 0;     // its dash offset, device units
  std::int16_t text_font = 2;
  std::int16_t text_height = 50;
  std::int16_t text_width = 0;
  std::int16_t text_size_x = 1200;      // hundredths of a point
  std::int16_t text_size_y = 1200;
  std::int16_t text_size_mode = kSizeFromPoints;  // or the height of opcode 12, or escape 18501
  std::int16_t text_rotation = 0;       // whole degrees
  std::int16_t text_halign = 0;
  std::int16_t text_valign = 0;
  std::int16_t text_effects = 0;
};

}  // namespace psdrv
