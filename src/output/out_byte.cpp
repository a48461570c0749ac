#include "output/out_byte.h"

#include <array>

#include "core/driver_state.h"
#include "output/port_ops.h"
#include "platform/platform.h"

namespace psdrv {
namespace {

constexpr std::array<PortOps, kPortTypes> kPorts = {{
    {output_file_open, output_file_put, output_file_close},  // 0 DOS file or device
    {serial_open, serial_put, port_close_nothing},           // 1 serial port
    {printer_open, printer_put, port_close_nothing},         // 2 parallel port
    {interp_open, interp_put, interp_close},                 // 3 resident interpreter
}};

}  // namespace

void port_close_nothing() {}

void release_out_buffer() {
  if (state.out_buffer != nullptr) platform().memory->release(state.out_buffer);
  state.out_buffer = nullptr;
}

void raise_output_suppressed() {
  if (state.output_suppressed != 0xFFFF) ++state.output_suppressed;
}

void out_byte(std::uint8_t byte) {
  if (state.output_suppressed != 0) return;
  if (state.port_type >= kPorts.size()) return;
  kPorts[state.port_type].put(byte);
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
