// The message of the last failure, for hosts that show messages themselves
// rather than on standard error. A refusal of an overlapping call is
// written from a second thread while the first one runs, so the text is
// kept under a lock of its own; and a failure may be reported while the
// process ends (the unload at exit), so the text lives in a fixed buffer
// that no destructor takes away.
#include <psdrv/psdrv.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "api_bridge.h"
#include "text_copy.h"

namespace psdrv::api {
namespace {

constexpr char kBetween[] = ": ";

std::mutex last_lock;
char last_text[PSDRV_MESSAGE_SIZE];  // the message's first bytes
std::size_t last_kept = 0;           // the bytes of last_text that hold it
std::size_t last_length = 0;         // the length of the whole message

void keep(std::string_view part) {
  const std::size_t n = std::min(part.size(), sizeof last_text - last_kept);
  if (n != 0) std::memcpy(last_text + last_kept, part.data(), n);
  last_kept += n;
  last_length += part.size();
}

}  // namespace

void remember_message(const char* function, std::string_view text) {
  const std::lock_guard<std::mutex> lock(last_lock);
  last_kept = 0;
  last_length = 0;
  keep(function);
  keep(kBetween);
  keep(text);
}

}  // namespace psdrv::api

extern "C" size_t psdrv_last_message(char* buffer, size_t size) noexcept {
  using namespace psdrv::api;
  const std::lock_guard<std::mutex> lock(last_lock);
  copy_text(std::string_view(last_text, last_kept), buffer, size);
  return last_length;
}
