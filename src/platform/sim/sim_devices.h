// Simulated memory, clock, serial and parallel ports and alert box, each with
// the faults the driver reacts to.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/alert_service.h"
#include "platform/dos_clock.h"
#include "platform/dos_memory.h"
#include "platform/interrupt_service.h"
#include "platform/parallel_bios.h"
#include "platform/serial_bios.h"

namespace psdrv {

class SimMemory final : public DosMemory {
 public:
  bool refuse = false;  // DOS has no memory left
  int allocations = 0;
  int releases = 0;
  int outstanding() const { return allocations - releases; }

  std::uint8_t* allocate(std::uint16_t paragraphs) override;
  void release(std::uint8_t* block) override;

 private:
  std::vector<std::vector<std::uint8_t>> blocks_;
};

// A clock that a test moves. It may also move itself by `step` seconds after
// every reading, so that a wait that polls the clock runs its course.
class SimClock final : public DosClock {
 public:
  std::uint8_t now = 0;  // seconds, 0 to 59
  int step = 0;          // seconds added after each reading
  int readings = 0;
  int idles = 0;  // pauses between the tries of a device wait

  void advance(int seconds) { now = static_cast<std::uint8_t>((now + seconds % 60 + 60) % 60); }
  std::uint8_t seconds() override;
  void idle() override { ++idles; }
};

class SimSerial final : public SerialBios {
 public:
  // Modem status with CTS and DSR: after `ready_after_polls` status requests
  // (init counts as one) the lines go up; -1 keeps them down for ever.
  int ready_after_polls = 0;
  // The next this many sends report a time-out before a byte goes through.
  int send_timeouts = 0;
  // The line is gone (unplugged, hung up): from now on every send times out
  // and the modem lines are down, until a test brings it back. After
  // kStallLimit timed-out sends in a row the simulator records the stall and
  // takes the byte, so that a driver that retries for ever ends the test.
  bool vanished = false;
  // Bytes the printer sends back, in order; data ready while not empty.
  std::deque<std::uint8_t> incoming;
  // Called on every receive that finds nothing waiting (a time-out); a test
  // can push XON from here. After kStallLimit such receives in a row the
  // simulator gives up waiting: it records the stall and sends XON itself, so
  // that a faulty wait ends the test instead of hanging it.
  std::function<void(SimSerial&)> on_receive_timeout;
  static constexpr int kStallLimit = 100000;
  bool stalled = false;

  std::vector<std::uint8_t> sent;
  std::vector<std::uint8_t> init_params;
  int status_polls = 0;
  int receive_timeouts = 0;

  std::uint16_t init(std::uint8_t port, std::uint8_t params) override;
  std::uint8_t send(std::uint8_t port, std::uint8_t byte) override;
  std::uint16_t receive(std::uint8_t port) override;
  std::uint16_t status(std::uint8_t port) override;
  bool installed(std::uint8_t) override { return present; }
  // The port is listed at all; false: no device behind the port's name.
  bool present = true;

 private:
  std::uint8_t modem_status();
  int idle_receives_ = 0;
  int failed_sends_ = 0;
};

class SimParallel final : public ParallelBios {
 public:
  // Statuses returned by successive print and status requests; when the
  // script is used up, `steady` is returned.
  std::deque<std::uint8_t> script;
  std::uint8_t steady = kPrinterReady;
  // The clock to move on every request, by clock_step seconds.
  class SimClock* clock = nullptr;
  int clock_step = 0;

  std::vector<std::uint8_t> printed;  // bytes the printer took
  int print_calls = 0;
  int status_calls = 0;

  std::uint8_t print(std::uint8_t port, std::uint8_t byte) override;
  std::uint8_t status(std::uint8_t port) override;
  bool installed(std::uint8_t) override { return present; }
  // The port is listed at all; false: no device behind the port's name.
  bool present = true;

 private:
  std::uint8_t next_status();
};

// Records every alert and answers from a list; with the list used up it
// answers button 1 (give up), so no test can loop on retries for ever.
class SimAlerts final : public AlertService {
 public:
  struct Shown {
    std::int16_t default_button;
    std::string text;
    std::vector<std::int16_t> ctrl;
    std::int16_t aux_third_word;
  };
  std::deque<std::int16_t> answers;
  std::vector<Shown> shown;
  // Called as each alert is shown, before it is answered.
  std::function<void(const Shown&)> on_show;

  void show(AlertBlock& block) override;
};

// The user's interrupt: it comes when the driver asks for the
// (after_asks + 1)-th time; -1 keeps it away.
class SimInterrupts final : public InterruptService {
 public:
  int after_asks = -1;
  int asks = 0;

  bool requested() override {
    ++asks;
    return after_asks >= 0 && asks > after_asks;
  }
};

}  // namespace psdrv
