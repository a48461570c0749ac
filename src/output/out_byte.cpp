#include "output/out_byte.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/driver_state.h"
#include "output/alerts.h"
#include "output/port_ops.h"
#include "platform/platform.h"

namespace psdrv {
namespace {

// The unbuffered ports take their bytes one at a time; a byte that finds the
// output switched off is dropped, as out_byte would drop it.
template <void (*put_one)(std::uint8_t)>
void put_each(const std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count && state.output_suppressed == 0; ++i) put_one(bytes[i]);
}

constexpr std::array<PortOps, kPortTypes> kPorts = {{
    {output_file_open, output_file_put, output_file_close},           // 0 DOS file or device
    {serial_open, put_each<serial_put>, port_close_nothing},          // 1 serial port
    {printer_open, put_each<printer_put>, port_close_nothing},        // 2 parallel port
    {interp_open, interp_put, interp_close},                          // 3 resident interpreter
}};

}  // namespace

void port_close_nothing() {}

void fail_missing_port() {
  alert_error(kAlertCannotCreateFile);
  raise_output_suppressed();
}

void release_out_buffer() {
  if (state.out_buffer != nullptr) platform().memory->release(state.out_buffer);
  state.out_buffer = nullptr;
}

void raise_output_suppressed() {
  if (state.output_suppressed != 0xFFFF) ++state.output_suppressed;
}

void out_byte(std::uint8_t byte) { out_bytes(&byte, 1); }

void out_bytes(const std::uint8_t* bytes, std::size_t count) {
  if (state.output_suppressed != 0 || count == 0) return;
  if (state.port_type >= kPorts.size()) return;
  kPorts[state.port_type].put(bytes, count);
}

void append_to_out_buffer(const std::uint8_t* bytes, std::size_t count, void (*flush)()) {
  while (count > 0) {
    if (state.out_count >= kOutBufferSize) {
      flush();
      if (state.output_suppressed != 0) return;
    }
    const std::size_t room = kOutBufferSize - state.out_count;
    const std::size_t n = std::min(count, room);
    std::memcpy(state.out_buffer + state.out_count, bytes, n);
    state.out_count = static_cast<std::uint16_t>(state.out_count + n);
    bytes += n;
    count -= n;
  }
}

void channel_open() {
  state.wait_idle = 1;
  if (state.port_type >= kPorts.size()) {
    // A port type without a device: the open fails, so that the host learns
    // at once that its document would go nowhere.
    raise_output_suppressed();
    return;
  }
  kPorts[state.port_type].open();
}

bool channel_holds_device() { return state.out_handle != 0 || state.out_buffer != nullptr; }

void channel_close() {
  if (state.port_type >= kPorts.size()) return;
  kPorts[state.port_type].close();
}

void close_open_channel() {
  if (channel_holds_device()) channel_close();
}

}  // namespace psdrv
