// Page sizes in points for the bounding box and the preamble's document
// operands. The usual papers come from tables; any other size is rounded to
// a multiple of 6 points.
#include <array>
#include <cstdint>

#include "document/document_prolog.h"

namespace psdrv {
namespace {

struct SizeInPoints {
  std::int16_t max_device;
  std::int16_t points;
};

constexpr std::array<SizeInPoints, 6> kWidths{{
    {1649, 396}, {2078, 499}, {2480, 596}, {2549, 612}, {3299, 792}, {3508, 1296}}};
constexpr std::array<SizeInPoints, 7> kHeights{{
    {2549, 612}, {2951, 709}, {3299, 792}, {3506, 842}, {4199, 1008}, {5099, 1224}, {7199, 1728}}};

template <std::size_t N>
std::int16_t points_for(const std::array<SizeInPoints, N>& table, std::int16_t max_device) {
  for (const SizeInPoints& entry : table) {
    if (entry.max_device == max_device) return entry.points;
  }
  // Rounded to 6 points, truncating toward zero. Done in 32 bits: the
  // largest custom pages would wrap a 16-bit sum into a negative box.
  const std::int32_t points = (static_cast<std::int32_t>(max_device) + 14) / 25 * 6;
  return static_cast<std::int16_t>(points);
}

struct PaperName {
  std::int16_t max_x;
  std::int16_t max_y;
  const char* name;
};

constexpr std::array<PaperName, 4> kPapers{{
    {2549, 3299, "/letter "}, {2549, 4199, "/legal "}, {2480, 3506, "/a4 "}, {2078, 2951, "/b5 "}}};

}  // namespace

std::int16_t page_width_points(std::int16_t max_x) { return points_for(kWidths, max_x); }
std::int16_t page_height_points(std::int16_t max_y) { return points_for(kHeights, max_y); }

const char* paper_name(std::int16_t max_x, std::int16_t max_y) {
  for (const PaperName& paper : kPapers) {
    if (paper.max_x == max_x && paper.max_y == max_y) return paper.name;
  }
  return "/qzothersize ";
}

}  // namespace psdrv
