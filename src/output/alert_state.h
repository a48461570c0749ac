// Fields of the alerts: the error-text buffer and the six arrays that the
// alert block points into.
#pragma once

#include <cstdint>

#include "core/limits.h"

namespace psdrv {

inline constexpr std::size_t kAlertCtrlWords = 5;
inline constexpr std::size_t kAlertAuxWords = 15;
inline constexpr std::size_t kAlertIntInWords = 16;
inline constexpr std::size_t kAlertIntOutWords = 7;
inline constexpr std::size_t kAlertPtrIn = 2;
inline constexpr std::size_t kAlertPtrOut = 1;

struct AlertState {
  // Blocks of the error string file while they are searched, and at the end
  // the collected entry with its terminating zero.
  std::uint8_t error_text[kErrorTextSize]{};
  std::int16_t alert_ctrl[kAlertCtrlWords]{};
  std::int16_t alert_aux[kAlertAuxWords]{0, 0, 1};  // never written by the driver
  std::int16_t alert_int_in[kAlertIntInWords]{};
  std::int16_t alert_int_out[kAlertIntOutWords]{};
  const char* alert_ptr_in[kAlertPtrIn]{};
  const char* alert_ptr_out[kAlertPtrOut]{};
};

}  // namespace psdrv
