// The words of the open workstation call's int_in: the attribute defaults,
// the page size and port, the port number or output file name, and the
// size of a custom page. Open workstation and its attribute defaults read
// them; the host's call script fills them by name.
#pragma once

#include <cstddef>
#include <cstdint>

namespace psdrv {

// Attribute defaults; words 0, 2, 4, 6 and 10 are not read.
inline constexpr std::size_t kOpenLineTypeWord = 1;
inline constexpr std::size_t kOpenMarkerTypeWord = 3;
inline constexpr std::size_t kOpenFaceWord = 5;
inline constexpr std::size_t kOpenInteriorWord = 7;
inline constexpr std::size_t kOpenStyleWord = 8;
inline constexpr std::size_t kOpenFillColourWord = 9;

// The page-size index in the high byte, the port type in the low byte.
inline constexpr std::size_t kOpenPageWord = 11;
// The port number of a serial or parallel port, or the first character of
// the output file name, which runs at most to kOpenNameLastWord.
inline constexpr std::size_t kOpenNameFirstWord = 12;
inline constexpr std::size_t kOpenNameLastWord = 77;
// With page-size index kOpenCustomPage: width and height in hundredths of
// an inch.
inline constexpr std::size_t kOpenCustomWidthWord = 101;
inline constexpr std::size_t kOpenCustomHeightWord = 102;

inline constexpr std::uint8_t kOpenCustomPage = 255;
inline constexpr std::uint8_t kOpenHeaderPort = 255;  // the port of the image header

// Three device units per hundredth of an inch; the largest custom size
// whose device coordinates still fit in 16 bits.
inline constexpr std::int16_t kMaxCustomHundredths = 10922;

}  // namespace psdrv
