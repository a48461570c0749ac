// The error string file holds entries separated by '~': entry N is the text
// between the (N+1)-th and (N+2)-th tilde. Control bytes inside an entry are
// dropped, its first character is the default button digit, and the rest,
// at most 254 characters, is the alert string. The file is searched through
// the 256-byte error_text, which at the end also holds the collected entry.
#include "output/alerts.h"

#include "config/file_services.h"
#include "core/driver_state.h"
#include "platform/platform.h"

namespace psdrv {
namespace {

constexpr char kErrorFileName[] = "PRTRERR.STR";
constexpr std::uint8_t kEntrySeparator = '~';

// Reads blocks of the error string file into error_text and hands out its
// bytes one by one.
class ErrorTextReader {
 public:
  explicit ErrorTextReader(std::uint16_t handle) : handle_(handle) {}

  // The next byte of the file. A block that has been used up is followed by
  // the next one, read into error_text from index keep on: 0 while the entry
  // is searched, the number of bytes collected so far while it is collected.
  // False at the end of the file and when no room is left.
  bool next_byte(std::size_t keep, std::uint8_t& byte) {
    if (position_ == end_ && !refill(keep)) return false;
    byte = state.error_text[position_++];
    return true;
  }

 private:
  bool refill(std::size_t at) {
    if (at >= kErrorTextSize) return false;
    const std::uint16_t got = file_read(handle_, state.error_text + at,
                                        static_cast<std::uint16_t>(kErrorTextSize - at));
    if (got == 0) return false;
    position_ = at;
    end_ = at + got;
    return true;
  }

  std::uint16_t handle_;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
};

// Collects entry `number` into error_text, NUL-terminated. False when the
// file has no such entry, the entry is not closed by a tilde, it is longer
// than 255 characters, or it is empty.
bool collect_entry(std::uint16_t handle, int number) {
  ErrorTextReader reader(handle);
  std::uint8_t byte = 0;
  for (;;) {
    if (!reader.next_byte(0, byte)) return false;
    if (byte != kEntrySeparator) continue;
    if (number == 0) break;
    --number;
  }

  std::size_t collected = 0;
  for (;;) {
    if (!reader.next_byte(collected, byte)) return false;
    if (byte == kEntrySeparator) break;
    if (byte < 0x20) continue;
    state.error_text[collected++] = byte;
  }
  // An entry with nothing between its tildes has no button and no text.
  if (collected == 0 || collected >= kErrorTextSize) return false;
  state.error_text[collected] = 0;
  return true;
}

}  // namespace

std::int16_t alert_show(std::int16_t default_button, const char* text) {
  state.alert_ctrl[0] = kAlertFunctionCode;
  state.alert_ctrl[1] = 1;
  state.alert_ctrl[2] = 1;
  state.alert_ctrl[3] = 1;
  state.alert_ctrl[4] = 0;
  state.alert_int_in[0] = default_button;
  state.alert_ptr_in[0] = text;

  AlertBlock block{state.alert_ctrl,    state.alert_aux,    state.alert_int_in,
                   state.alert_int_out, state.alert_ptr_in, state.alert_ptr_out};
  platform().alerts->show(block);
  return state.alert_int_out[0];
}

std::int16_t alert_error(int number) {
  const char* text = kAlertTextFallback;
  std::int16_t default_button = 1;

  char path[kAlertPathSize];
  const std::uint16_t handle = driver_path(path, sizeof path, kErrorFileName) ? file_open(path) : 0;
  if (handle != 0) {
    if (number >= 0 && collect_entry(handle, number)) {
      default_button = static_cast<std::int16_t>(state.error_text[0] - '0');
      text = reinterpret_cast<const char*>(state.error_text + 1);
    }
    file_close(handle);
  }
  return alert_show(default_button, text);
}

}  // namespace psdrv
