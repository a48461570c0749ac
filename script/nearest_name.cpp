/*
 * Finds a likely intended name by edit distance. nearest_name measures the text against each
 * candidate with name_distance, drops those that near_enough refuses, and gives up on a tie for
 * the smallest distance.
 */
#include "nearest_name.h"

#include <algorithm>
#include <array>

namespace psdrv::script {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// The optimal string alignment distance, row by row: three rows of at most
// kMostNameChars + 1 counts, nothing allocated.
std::size_t name_distance(std::string_view a, std::string_view b) {
  // The larger length is never below the text's own, so near_enough refuses such a pair.
  if (a.size() > kMostNameChars || b.size() > kMostNameChars) return std::max(a.size(), b.size());
  using Row = std::array<std::size_t, kMostNameChars + 1>;
  Row before{}, last{}, row{};
  for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const bool same = lower(a[i - 1]) == lower(b[j - 1]);
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same ? 0 : 1)});
      // Two neighbours swapped cost one edit, counted from two rows up: "opne" to "open" is 1, not
      // 2.
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1])) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    before = last;
    last = row;
  }
  return last[b.size()];
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool near_enough(std::string_view text, std::size_t distance) {
  // A text of 9 letters allows 3 edits, one of 2 letters 1. The second test refuses a distance
  // that amounts to replacing the whole text, and so an empty text too.
  return distance <= std::max<std::size_t>(1, text.size() / 3) && distance < text.size();
}

std::size_t nearest_name(std::string_view text, std::span<const std::string_view> names) {
  std::size_t best = names.size();
  std::size_t best_distance = 0;
  bool tied = false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::size_t distance = name_distance(text, names[i]);
    if (!near_enough(text, distance)) continue;
    if (best == names.size() || distance < best_distance) {
      best = i;
      best_distance = distance;
      // A nearer name ends a tie between farther ones.
      tied = false;
    } else if (distance == best_distance) {
      tied = true;
    }
  }
  return tied ? names.size() : best;
}

}  // namespace psdrv::script
