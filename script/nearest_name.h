// The name of a list nearest to one that is not in it, for the "did you
// mean" of a message: the fewest letters to change, insert, delete or swap
// with a neighbour, without regard to case.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace psdrv::script {

// The edits between a and b, letters compared without regard to case;
// texts longer than kMostNameChars are as far from everything as their
// length.
inline constexpr std::size_t kMostNameChars = 64;
std::size_t name_distance(std::string_view a, std::string_view b);

// Whether two names are the same without regard to case (ASCII letters).
bool same_name(std::string_view a, std::string_view b);

// Whether a name that many edits away is near enough to be meant: at most
// a third of the text's letters, one at least.
bool near_enough(std::string_view text, std::size_t distance);

// The index of the one name nearest to text, if it is near enough;
// names.size() when none is, or when two are as near, since then neither
// is plainly meant.
std::size_t nearest_name(std::string_view text, std::span<const std::string_view> names);

}  // namespace psdrv::script
