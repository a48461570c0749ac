// The user line style as a dash array. PostScript reads the array as ink,
// gap, ink, gap ... in device units, repeats it along the line and starts
// it at the offset; a Level 1 printer takes at most 11 numbers and stops a
// job that gives it more with limitcheck.
//
// The style's bits are numbered here from 0, the first drawn (bit 15 of the
// word), to 15, and they repeat: the bit after 15 is 0 again. A run of a
// style taken round its period may therefore join its last bits to its
// first ones.
#include "graphics/user_line_style.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "core/driver_state.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

constexpr int kStyleBits = 16;
constexpr int kDashUnitsPerBit = 4;
// The old form of a style of alternating bits: an empty first run, sixteen
// runs of one bit and a closing gap.
constexpr int kMostRuns = kStyleBits + 2;

// Lengths in bits, ink first.
struct DashRuns {
  int length[kMostRuns]{};
  int count = 0;
  void add(int bits) {
    if (count < kMostRuns) length[count++] = bits;
  }
};

unsigned style_bit(std::uint16_t pattern, int i) {
  return static_cast<unsigned>(pattern >> (kStyleBits - 1 - (i % kStyleBits))) & 1u;
}

// The style read from its bit n on: bit i of the result is bit i + n.
std::uint16_t turned(std::uint16_t pattern, int n) {
  return std::rotl(pattern, n % kStyleBits);
}

// The fewest bits after which the style repeats: 1, 2, 4, 8 or 16.
int style_period(std::uint16_t pattern) {
  for (int p = 1; p < kStyleBits; p *= 2) {
    if (turned(pattern, p) == pattern) return p;
  }
  return kStyleBits;
}

// The runs from bit 0, the first of them ink and perhaps empty, with a
// closing gap of 0 after a last run of ink.
DashRuns runs_from_the_first_bit(std::uint16_t pattern) {
  DashRuns runs;
  unsigned expected = 1;
  int run = 0;
  for (int i = 0; i < kStyleBits; ++i) {
    if (style_bit(pattern, i) != expected) {
      runs.add(run);
      run = 0;
      expected ^= 1u;
    }
    ++run;
  }
  runs.add(run);
  if (expected == 1u) runs.add(0);
  return runs;
}

// One period's runs from the first bit of ink that follows a gap; offset is
// where bit 0 lies in them, in bits. The style holds both kinds of bit.
DashRuns runs_round_the_period(std::uint16_t pattern, int& offset) {
  const int period = style_period(pattern);
  int start = 0;
  while (!(style_bit(pattern, start) == 1u && style_bit(pattern, start + period - 1) == 0u)) ++start;
  DashRuns runs;
  unsigned kind = 1;
  int run = 0;
  for (int i = 0; i < period; ++i) {
    const unsigned bit = style_bit(pattern, (start + i) % period);
    if (bit != kind) {
      runs.add(run);
      run = 0;
      kind = bit;
    }
    ++run;
  }
  runs.add(run);
  offset = (period - start) % period;
  return runs;
}

// The next larger number of as many set bits as x (x not 0).
unsigned next_with_as_many_bits(unsigned x) {
  const unsigned lowest = x & (~x + 1u);
  const unsigned carried = x + lowest;
  return (((carried ^ x) >> 2) / lowest) | carried;
}

// The style of fewest bits differing from pattern whose shortest array fits;
// among those the one whose ink differs least in length, then the one whose
// changes come latest, so that the line starts as the style does. The
// changes are tried by their number of bits, each number in increasing
// order, so that the first fit of the fewest changes is found early.
std::uint16_t nearest_fitting_style(std::uint16_t pattern) {
  const int ink = std::popcount(pattern);
  for (int changed = 1; changed <= kStyleBits; ++changed) {
    bool found = false;
    std::uint16_t best = pattern;
    int best_ink_change = 0;
    for (unsigned where = (1u << changed) - 1u; where <= 0xFFFFu; where = next_with_as_many_bits(where)) {
      const auto candidate = static_cast<std::uint16_t>(pattern ^ where);
      if (shortest_dash_numbers(candidate) > kMostDashNumbers) continue;
      if (candidate == 0 || candidate == 0xFFFFu) continue;
      const int ink_change = std::abs(std::popcount(candidate) - ink);
      if (!found || ink_change < best_ink_change) {
        found = true;
        best = candidate;
        best_ink_change = ink_change;
      }
    }
    if (found) return best;
  }
  return pattern;
}

void write_user_dash(const DashRuns& runs, int offset) {
  std::size_t length = 0;
  auto append = [&length](const char* text, std::size_t count) {
    const std::size_t room = kUserDashSize - 1 - length;
    if (count > room) count = room;
    std::memcpy(state.user_dash + length, text, count);
    length += count;
    state.user_dash[length] = '\0';
  };
  append("[", 1);
  for (int i = 0; i < runs.count; ++i) {
    const char* number = ps_format_number(static_cast<std::int16_t>(runs.length[i] * kDashUnitsPerBit), 0);
    // Every number the formatter makes ends in a blank; the last one's goes.
    append(number, std::strlen(number) - (i + 1 == runs.count ? 1 : 0));
  }
  append("]", 1);
  state.user_dash_offset = static_cast<std::int16_t>(offset * kDashUnitsPerBit);
}

}  // namespace

int shortest_dash_numbers(std::uint16_t pattern) {
  const int changes = std::popcount(static_cast<std::uint16_t>(pattern ^ turned(pattern, 1)));
  return changes * style_period(pattern) / kStyleBits;
}

void build_user_dash(std::uint16_t pattern) {
  const DashRuns first = runs_from_the_first_bit(pattern);
  if (first.count <= kMostDashNumbers) {
    write_user_dash(first, 0);
    return;
  }
  const std::uint16_t drawn =
      shortest_dash_numbers(pattern) <= kMostDashNumbers ? pattern : nearest_fitting_style(pattern);
  int offset = 0;
  const DashRuns runs = runs_round_the_period(drawn, offset);
  write_user_dash(runs, offset);
}

}  // namespace psdrv
