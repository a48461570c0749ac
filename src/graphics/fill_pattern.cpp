// The pattern table holds one entry of 16 rows per pattern and hatch style;
// a row is two bytes, column 0 in the top bit of the first. The entries are
// kept as the hex text they are written as, decoded at compile time, so the
// table reads like the document it produces. Nothing is cached in the
// printer: every fill that needs a tint or pattern writes it again.
#include "graphics/fill_pattern.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/driver_state.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

constexpr std::size_t kPatternBytes = 32;  // 16 rows of two bytes
constexpr std::size_t kPatternSide = 16;
constexpr std::size_t kFixedPatterns = 32;
constexpr std::size_t kUserPatternEntry = 32;  // the entry that is user_pattern
static_assert(kUserPatternBytes == kPatternBytes);

constexpr const char* kPatternHex[kFixedPatterns] = {
    // Pattern styles 9 to 24.
    "ffff8000800080008000800080008000ffff0080008000800080008000800080",
    "0400080010002000500088000401020201040088005000200040008001000200",
    "0000000000000100028004400820101000000000000000018002400420081010",
    "cccccccc3f003f000c000c000c000c00cccccccc003f003f000c000c000c000c",
    "30006000c00080000000008000c0006000300018000c0004000004000c001800",
    "c07100701c001c0f1c0f000f03c003c0e3c1e001e00101e001e001e0c001c071",
    "0001000000400000000010020000000001000008400000000200000000101000",
    "ff807ec03c6018303018603cc07e80ff01ff037e063c0c18180c3c067e03ff01",
    "cccccccc00000000c080c1c0036006300c18180c30066003c0c180c000000000",
    "00c000c000000000cccccccc0000000000c000c000000000c0c0c0c000000000",
    "bf7f7fbfc7c0c7c0ffc0ffc0ffc0ffc07fbfbf7fc0c7c0c7c0ffc0ffc0ffc0ff",
    "8000800080004001200210040ff800800080008001400140022004100808f007",
    "8001400220041008081004200240018000600018000600018000400040008000",
    "00ff00ff00ff00ff00ff00ff00ff00ffff00ff00ff00ff00ff00ff00ff00ff00",
    "01c003e007f00ff81ffc3ffe7fffffff7fff3ffe1ffc0ff807f003e001c00080",
    "0101020204040808101020204040ffff8080404020201010080804040202ffff",
    // Hatch styles 1 to 16.
    "8080010102020404080810102020404080800101020204040808101020204040",
    "8181030306060c0c181830306060c0c08181030306060c0c181830306060c0c0",
    "0180024004200810100820044002800180014002200410080810042002400180",
    "8080808080808080808080808080808080808080808080808080808080808080",
    "ffff0000000000000000000000000000ffff0000000000000000000000000000",
    "ffff8080808080808080808080808080ffff8080808080808080808080808080",
    "8000000100020004000800100020004000800100020004000800100020004000",
    "80030007000e001c0038007000e001c0038007000e001c0038007000e000c001",
    "8000400120021004080804100220014000800140022004100808100420024001",
    "8000800080008000800080008000800080008000800080008000800080008000",
    "ffff000000000000000000000000000000000000000000000000000000000000",
    "ffff800080008000800080008000800080008000800080008000800080008000",
    "4040202010100808040402020101808040402020101008080404020201018080",
    "c0c06060303018180c0c060603038181c0c06060303018180c0c060603038181",
    "0040002000100008000400020001800040002000100008000400020001000080",
    "01c000e000700038001c000e00078003c001e000700038001c000e0007000380",
};

constexpr std::uint8_t hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  return static_cast<std::uint8_t>(c - 'a' + 10);
}

constexpr auto kPatterns = [] {
  std::array<std::array<std::uint8_t, kPatternBytes>, kFixedPatterns> table{};
  for (std::size_t e = 0; e < kFixedPatterns; ++e) {
    for (std::size_t b = 0; b < kPatternBytes; ++b) {
      table[e][b] = static_cast<std::uint8_t>(hex_digit(kPatternHex[e][2 * b]) << 4 |
                                              hex_digit(kPatternHex[e][2 * b + 1]));
    }
  }
  return table;
}();
static_assert(kPatterns[19][0] == 0x80 && kPatterns[31][31] == 0x80);

// The entries of the interiors.
constexpr std::size_t kFirstPatternEntry = 0;   // pattern style 9
constexpr std::size_t kFirstHatchEntry = 16;    // hatch style 1
constexpr std::int16_t kFirstPatternStyle = 9;
constexpr std::int16_t kLastTintStyle = 7;      // pattern styles 1 to 7 are tints
constexpr std::int16_t kLastStyle = 24;
constexpr std::int16_t kLastHatchStyle = 16;

constexpr std::int16_t kAngle90 = 900;
constexpr std::int16_t kAngle180 = 1800;
constexpr std::int16_t kAngle270 = 2700;

// The turned pattern is built here, so the table is never changed.
std::uint8_t rotated[kPatternBytes];

unsigned pattern_bit(const std::uint8_t* pattern, std::size_t row, std::size_t column) {
  const std::uint8_t byte = pattern[2 * row + column / 8];
  return (byte >> (7 - column % 8)) & 1u;
}

// The 32 bytes of entry 0..32; entry 32 is user_pattern.
const std::uint8_t* pattern_entry(std::size_t entry) {
  if (entry < kFixedPatterns) return kPatterns[entry].data();
  if (entry == kUserPatternEntry) return state.user_pattern;
  return kPatterns[0].data();  // not reached: every caller names an entry
}

// The pattern turned by 900, 1800 or 2700 tenths of a degree, into out.
void rotate_pattern(const std::uint8_t* pattern, std::int16_t angle, std::uint8_t* out) {
  constexpr std::size_t last = kPatternSide - 1;
  for (std::size_t b = 0; b < kPatternBytes; ++b) out[b] = 0;
  for (std::size_t k = 0; k < kPatternSide; ++k) {
    for (std::size_t c = 0; c < kPatternSide; ++c) {
      unsigned bit;
      switch (angle) {
        case kAngle90: bit = pattern_bit(pattern, c, last - k); break;
        case kAngle180: bit = pattern_bit(pattern, last - k, last - c); break;
        case kAngle270: bit = pattern_bit(pattern, last - c, k); break;
        default: bit = pattern_bit(pattern, k, c); break;
      }
      if (bit != 0) out[2 * k + c / 8] = static_cast<std::uint8_t>(out[2 * k + c / 8] | (0x80u >> (c % 8)));
    }
  }
}

void put_pattern(std::size_t entry) {
  const std::uint8_t* bytes = pattern_entry(entry);
  if (state.pattern_angle != 0) {
    rotate_pattern(bytes, state.pattern_angle, rotated);
    bytes = rotated;
  }
  ps_put_string("/pstr<");
  for (std::size_t b = 0; b < kPatternBytes; ++b) ps_put_hex_byte(bytes[b]);
  ps_put_string(">def setpat\n");
}

void put_tint(std::int16_t tint) {
  ps_put_fraction(tint);
  ps_put_string("stint\n");
  // The tint changed the printer's current colour.
  state.last_colour = kColourDirect;
}

}  // namespace

void put_fill_pattern() {
  if (state.fill_colour_index == 0) return;
  const std::int16_t style = state.fill_style;
  switch (state.fill_interior) {
    case kInteriorHollow:
      put_tint(1000);
      break;
    case kInteriorPattern:
      if (style >= 1 && style <= kLastTintStyle) {
        put_tint(state.fill_tint);
      } else if (style >= kFirstPatternStyle && style <= kLastStyle) {
        put_pattern(kFirstPatternEntry + static_cast<std::size_t>(style - kFirstPatternStyle));
      }
      break;  // style 8 is the full colour
    case kInteriorHatch:
      if (style >= 1 && style <= kLastHatchStyle) {
        put_pattern(kFirstHatchEntry + static_cast<std::size_t>(style - 1));
      } else {
        put_pattern(kFirstHatchEntry);
      }
      break;
    case kInteriorUser:
      put_pattern(kUserPatternEntry);
      break;
    default:
      break;  // solid: the fill colour as it is
  }
}

}  // namespace psdrv
