#include "core/page_sizes.h"

#include <array>

#include "output/output_state.h"

namespace psdrv {
namespace {

constexpr PageSize kHalfLetter{1649, 2549};
constexpr PageSize kB5{2078, 2951};
constexpr PageSize kLetter{2549, 3299};
constexpr PageSize kA4{2480, 3506};
constexpr PageSize kLegal{2549, 4199};
constexpr PageSize kTabloid{3299, 5099};
constexpr PageSize kLongSheet{3508, 7199};

constexpr auto kPageTable = [] {
  std::array<PageSize, kPageSizes> table{};
  auto fill = [&table](int first, int last, PageSize size) {
    for (int i = first; i <= last; ++i) table[static_cast<std::size_t>(i)] = size;
  };
  fill(0, 0, kLetter);
  fill(1, 5, kHalfLetter);
  fill(6, 10, kB5);
  fill(11, 20, kLetter);
  fill(21, 30, kA4);
  fill(31, 40, kLegal);
  fill(41, 54, kTabloid);
  fill(55, 55, kLongSheet);
  fill(56, 59, kTabloid);
  return table;
}();

constexpr std::array<PortChoice, kPorts> kPortTable{{
    {kPortParallel, 0},
    {kPortParallel, 1},
    {kPortParallel, 2},
    {kPortSerial, 0},
    {kPortSerial, 1},
    {kPortInterpreter, 0},
    {kPortFile, 0},
}};

}  // namespace

PageSize page_size_at(std::uint8_t index) {
  return index < kPageSizes ? kPageTable[index] : kPageTable[0];
}

PortChoice port_at(std::uint8_t index) {
  // The header is written by installation tools; a byte past the table must
  // still name a port that exists.
  return index < kPorts ? kPortTable[index] : kPortTable[kPorts - 1];
}

}  // namespace psdrv
