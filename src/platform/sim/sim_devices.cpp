#include "platform/sim/sim_devices.h"

#include <algorithm>

namespace psdrv {

std::uint8_t* SimMemory::allocate(std::uint16_t paragraphs) {
  if (refuse) return nullptr;
  ++allocations;
  blocks_.emplace_back(static_cast<std::size_t>(paragraphs) * 16, std::uint8_t{0xCC});
  return blocks_.back().data();
}

void SimMemory::release(std::uint8_t* block) {
  if (block != nullptr) ++releases;
}

std::uint8_t SimClock::seconds() {
  ++readings;
  const std::uint8_t reading = now;
  advance(step);
  return reading;
}

std::uint8_t SimSerial::modem_status() {
  ++status_polls;
  const bool up = !vanished && ready_after_polls >= 0 && status_polls > ready_after_polls;
  return up ? (kModemCts | kModemDsr) : 0;
}

std::uint16_t SimSerial::init(std::uint8_t, std::uint8_t params) {
  init_params.push_back(params);
  return modem_status();
}

std::uint8_t SimSerial::send(std::uint8_t, std::uint8_t byte) {
  if (vanished && ++failed_sends_ < kStallLimit) return kLineTimeout;
  if (vanished) stalled = true;
  if (send_timeouts > 0) {
    --send_timeouts;
    return kLineTimeout;
  }
  failed_sends_ = 0;
  sent.push_back(byte);
  return 0x60;  // transmitter empty
}

std::uint16_t SimSerial::receive(std::uint8_t) {
  if (incoming.empty()) {
    ++receive_timeouts;
    if (on_receive_timeout) on_receive_timeout(*this);
    if (incoming.empty() && ++idle_receives_ >= kStallLimit) {
      stalled = true;
      incoming.push_back(0x11);
    }
    return static_cast<std::uint16_t>(kLineTimeout << 8);
  }
  idle_receives_ = 0;
  const std::uint8_t byte = incoming.front();
  incoming.pop_front();
  return byte;
}

std::uint16_t SimSerial::status(std::uint8_t) {
  const std::uint8_t line = incoming.empty() ? 0x60 : 0x61;
  return static_cast<std::uint16_t>(line << 8 | modem_status());
}

std::uint8_t SimParallel::next_status() {
  if (clock != nullptr) clock->advance(clock_step);
  if (script.empty()) return steady;
  const std::uint8_t status = script.front();
  script.pop_front();
  return status;
}

std::uint8_t SimParallel::print(std::uint8_t, std::uint8_t byte) {
  ++print_calls;
  const std::uint8_t status = next_status();
  if ((status & kPrinterFailureBits) == 0) printed.push_back(byte);
  return status;
}

std::uint8_t SimParallel::status(std::uint8_t) {
  ++status_calls;
  return next_status();
}

void SimAlerts::show(AlertBlock& block) {
  Shown alert{block.int_in[0], block.ptr_in[0] != nullptr ? block.ptr_in[0] : "",
              std::vector<std::int16_t>(block.ctrl, block.ctrl + 5), block.aux[2]};
  shown.push_back(alert);
  if (on_show) on_show(shown.back());
  std::int16_t answer = 1;
  if (!answers.empty()) {
    answer = answers.front();
    answers.pop_front();
  }
  block.int_out[0] = answer;
}

}  // namespace psdrv
