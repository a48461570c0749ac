#include "host_alerts.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <optional>

#include "call_recorder.h"

namespace psdrv::api {
namespace {

// The answer of a handler that throws in spite of its contract: the first
// button, which never asks the driver to try again.
constexpr int kSafeAnswer = 1;

std::int16_t handler_answer(psdrv_alert_fn handler, void* context, const char* alert,
                            int default_button) {
  int answer = kSafeAnswer;
  try {
    answer = handler(context, alert, default_button);
  } catch (...) {
    answer = kSafeAnswer;
  }
  return static_cast<std::int16_t>(std::clamp<int>(answer, INT16_MIN, INT16_MAX));
}

}  // namespace

HostAlerts::HostAlerts() : terminal_(std::cerr, std::nullopt) {}

void HostAlerts::set_handler(psdrv_alert_fn handler, void* context) {
  handler_ = handler;
  context_ = handler != nullptr ? context : nullptr;
}

void HostAlerts::show(AlertBlock& block) {
  if (block.int_out == nullptr) return;
  const char* alert = block.ptr_in != nullptr && block.ptr_in[0] != nullptr ? block.ptr_in[0] : "";
  if (handler_ != nullptr) {
    const int default_button = block.int_in != nullptr ? block.int_in[0] : 1;
    block.int_out[0] = handler_answer(handler_, context_, alert, default_button);
  } else {
    terminal_.show(block);
  }
  if (recorder_ != nullptr) {
    try {
      recorder_->note_alert(alert, block.int_out[0]);
    } catch (...) {
      // A note that cannot be made changes nothing the driver sees.
    }
  }
}

}  // namespace psdrv::api
