// The host's alert service (software interrupt EFh, CX = 200, DX = 0): it
// shows an alert string, waits for the user and returns the button chosen.
#pragma once

#include <cstdint>

namespace psdrv {

// The parameter block of an alert request: six pointers into the driver's
// data. ctrl holds 52, 1, 1, 1, 0; int_in[0] the default button; ptr_in[0]
// the alert string "[n][line|line][ button | button ]". The service leaves
// the chosen button, counting from 1, in int_out[0].
struct AlertBlock {
  std::int16_t* ctrl = nullptr;
  std::int16_t* aux = nullptr;
  std::int16_t* int_in = nullptr;
  std::int16_t* int_out = nullptr;
  const char** ptr_in = nullptr;
  const char** ptr_out = nullptr;
};

inline constexpr std::int16_t kAlertFunctionCode = 52;

class AlertService {
 public:
  virtual ~AlertService() = default;
  virtual void show(AlertBlock& block) = 0;
};

}  // namespace psdrv
