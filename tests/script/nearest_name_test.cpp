// The nearest name of a list: the edits it counts, when a name is near
// enough to be meant, and the call that an unknown call name suggests.
#include "nearest_name.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "call_names.h"

namespace psdrv::script {
namespace {

// Checks the edit count, the pick from a list and the suggestion for a call name, each through its
// own function. They say "none" differently: nearest_name returns an index and uses the length of
// the list for it, while nearest_call_name returns a pointer and uses null.
TEST(NearestName, CountsChangesInsertionsDeletionsAndSwapsWithoutRegardToCase) {
  const struct {
    const char* a;
    const char* b;
    std::size_t distance;
  } cases[] = {
      {"polyline", "polyline", 0}, {"Polyline", "polyline", 0}, {"polylin", "polyline", 1},
      {"polylines", "polyline", 1}, {"polyljne", "polyline", 1}, {"circel", "circle", 1},
      {"", "bar", 3},               {"abc", "", 3},              {"set-line-type", "set_line_type", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(name_distance(c.a, c.b), c.distance) << c.a << " " << c.b;
    // The distance must not depend on which text comes first, so each pair is also measured the
    // other way round.
    EXPECT_EQ(name_distance(c.b, c.a), c.distance) << c.b << " " << c.a;
  }
  const std::string long_text(100, 'a');
  // Cutting the text down to "a" would take 99 deletions; the 100 expected here is the length of
  // the longer text instead.
  EXPECT_EQ(name_distance(long_text, "a"), 100u) << "too long to be meant";
}

TEST(NearestName, TheOneNearestNameIfItIsNearEnough) {
  constexpr std::string_view names[] = {"letter", "legal", "ledger", "a4", "a3", "b5"};
  EXPECT_EQ(nearest_name("leter", names), 0u);
  EXPECT_EQ(nearest_name("LEGAL", names), 1u);
  // Swapping the neighbours g and d is one edit, while letter is two changes away, so ledger wins.
  EXPECT_EQ(nearest_name("legder", names), 2u);
  EXPECT_EQ(nearest_name("b6", names), 5u);
  EXPECT_EQ(nearest_name("a5", names), 6u) << "a4 and a3 are as near: neither is plainly meant";
  EXPECT_EQ(nearest_name("tabloid", names), 6u) << "none is near enough";
  EXPECT_EQ(nearest_name("x", names), 6u) << "one letter is no name";
}

TEST(NearestName, AnUnknownCallSuggestsTheCallItMeant) {
  const struct {
    const char* text;
    const char* meant;  // null: none
  } cases[] = {
      {"polylin", "polyline"},
      {"POLYLINE", "polyline"},
      {"fillarea", "fill_area"},
      {"set_line_color_index", "set_line_colour_index"},
      {"form_advence", "form_advance"},
      {"update", nullptr},
      {"bogus_call", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const CallName* near = nearest_call_name(c.text);
    if (c.meant == nullptr) {
      EXPECT_EQ(near, nullptr) << c.text << ": " << (near != nullptr ? near->name : "");
    } else {
      // ASSERT ends the test on null, since the next line reads through the pointer.
      ASSERT_NE(near, nullptr) << c.text;
      EXPECT_EQ(near->name, c.meant) << c.text;
    }
  }
}

}  // namespace
}  // namespace psdrv::script
