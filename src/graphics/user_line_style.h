// The dash array of the user line style (opcode 113): 16 bits, bit 15 first,
// each worth 4 device units, repeated along the line.
#pragma once

#include <cstdint>

namespace psdrv {

// The most numbers a dash array may hold on a Level 1 printer.
inline constexpr int kMostDashNumbers = 11;

// Sets user_dash and user_dash_offset from the style's 16 bits.
//
// A style whose runs, read from bit 15 and starting with a run of ink that
// may be empty, fit a Level 1 printer's 11 numbers keeps that array and an
// offset of 0 ("[32 32]" for 0xFF00, "[0 60 4 0]" for 0x0001): a list of odd
// length gets a closing gap of 0, since PostScript would repeat it with ink
// and gap swapped. A style of more runs is written as its shortest exact
// array: one period of it, its runs taken round the period from the start
// of a run of ink, and an offset that puts bit 15 at the start of the line
// ("[4 4]" and 0 for 0xAAAA, "[4 4]" and 4 for 0x5555). A style that still
// needs more than 11 numbers is written as the pattern of fewest differing
// bits whose array fits.
void build_user_dash(std::uint16_t pattern);

// The numbers of the shortest exact dash array of a 16-bit style: twice its
// runs of ink in one period (0 for a style of one kind of bit only).
int shortest_dash_numbers(std::uint16_t pattern);

}  // namespace psdrv
