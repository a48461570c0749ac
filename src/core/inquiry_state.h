// The inquiry tables that open workstation and the extended inquiry return.
// Words 0 and 1 of the open table follow the page frame; word 19 of the
// extended table reports clip_on, which the extended inquiry copies in when
// it answers.
#pragma once

#include <cstdint>

#include "core/call_arrays.h"
#include "core/limits.h"

namespace psdrv {

inline constexpr std::size_t kInquiryClipWord = 19;

struct InquiryState {
  std::int16_t open_inquiry[kIntOutWords]{
      2549, 3299, 1, 85, 85, 0, 7, 150, 8, 0, 9, 24, 16, 16, 11,
      1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
      3, 0, 3, 3, 3, 0, 3, 0, 3, 2,
      0, 1, 1, 0, -1, 0, 0, 0, 0, -1};
  Point open_inquiry_points[kPtsOutPoints]{
      {4, 4}, {300, 300}, {1, 0}, {150, 0}, {32, 32}, {1500, 1500}};
  std::int16_t extended_inquiry[kIntOutWords]{
      0, 1, 15, 0, 1, 0, 99, 0, 2, 1, 0, 1, 0, 0, 1494, 128, 0, 1, 0, 0,
      2, 8467, 8467, 300, 300, 1, 0, 0, 3};
  Point extended_inquiry_points[kPtsOutPoints]{{99, 99}, {99, 99}, {0, 0}, {0, 0}, {0, 0}, {0, 0}};
};

}  // namespace psdrv
