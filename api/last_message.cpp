// The message of the last failure, for hosts that show messages themselves
// rather than on standard error. A refusal of an overlapping call is
// written from a second thread while the first one runs, so the text is
// kept under a lock of its own.
#include <psdrv/psdrv.h>

#include <mutex>
#include <string>

#include "api_bridge.h"
#include "text_copy.h"

namespace psdrv::api {
namespace {

std::mutex last_lock;
std::string last_text;

}  // namespace

void remember_message(const char* function, std::string_view text) {
  try {
    const std::lock_guard<std::mutex> lock(last_lock);
    last_text.assign(function);
    last_text += ": ";
    last_text += text;
  } catch (...) {
    // Without memory for the text the message on standard error still stands.
  }
}

}  // namespace psdrv::api

extern "C" size_t psdrv_last_message(char* buffer, size_t size) noexcept {
  const std::lock_guard<std::mutex> lock(psdrv::api::last_lock);
  psdrv::api::copy_text(psdrv::api::last_text, buffer, size);
  return psdrv::api::last_text.size();
}
