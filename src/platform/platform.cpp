// The installed platform services, and the absent services that stand in for
// any the host did not install: no files, no memory, ports that never answer.
#include "platform/platform.h"

namespace psdrv {
namespace {

class AbsentFiles final : public DosFiles {
 public:
  std::uint16_t open(const char*, DosOpenMode) override { return 0; }
  std::uint16_t create(const char*) override { return 0; }
  std::int32_t read(std::uint16_t, std::uint8_t*, std::uint16_t) override { return -1; }
  std::int32_t write(std::uint16_t, const std::uint8_t*, std::uint16_t) override { return -1; }
  std::int64_t seek(std::uint16_t, std::int32_t, DosSeekMethod) override { return -1; }
  bool close(std::uint16_t) override { return false; }
  bool find_first(const char*, std::uint8_t, std::uint8_t*) override { return false; }
  bool find_next(std::uint8_t*) override { return false; }
};

class AbsentMemory final : public DosMemory {
 public:
  std::uint8_t* allocate(std::uint16_t) override { return nullptr; }
  void release(std::uint8_t*) override {}
};

class AbsentClock final : public DosClock {
 public:
  // A clock that moves on one second per reading, so that every timed wait
  // still runs out.
  std::uint8_t seconds() override {
    second_ = static_cast<std::uint8_t>((second_ + 1) % 60);
    return second_;
  }

 private:
  std::uint8_t second_ = 0;
};

class AbsentSerial final : public SerialBios {
 public:
  std::uint16_t init(std::uint8_t, std::uint8_t) override { return kLineTimeout << 8; }
  std::uint8_t send(std::uint8_t, std::uint8_t) override { return kLineTimeout; }
  std::uint16_t receive(std::uint8_t) override { return kLineTimeout << 8; }
  std::uint16_t status(std::uint8_t) override { return kLineTimeout << 8; }
  // Listed, but silent: the driver's waits run their course.
  bool installed(std::uint8_t) override { return true; }
};

class AbsentParallel final : public ParallelBios {
 public:
  std::uint8_t print(std::uint8_t, std::uint8_t) override { return kPrinterTimeout | kPrinterIoError; }
  std::uint8_t status(std::uint8_t) override { return kPrinterTimeout | kPrinterIoError; }
  bool installed(std::uint8_t) override { return true; }
};

class AbsentAlerts final : public AlertService {
 public:
  void show(AlertBlock& block) override { block.int_out[0] = 1; }
};

// No interpreter was loaded: its vector is null, and a request made anyway
// returns with the carry set. Its status reads ready with a fatal error, so
// that a link whose interpreter went away (the host took its services back
// while a job was open) ends its waits with the fatal-error alert instead of
// polling for ever.
class AbsentInterpreter final : public InterpreterService {
 public:
  bool vector_set() override { return false; }
  InterpreterReply status() override { return missing(); }
  InterpreterReply read_message(std::uint8_t*) override { return missing(); }
  InterpreterReply send_block(const std::uint8_t*, std::uint16_t, std::uint16_t) override {
    return missing();
  }

 private:
  static InterpreterReply missing() { return {kInterpReady | kInterpFatalError, 0, true}; }
};

// A host that does not pass on its user's interrupts: none ever comes.
class AbsentInterrupts final : public InterruptService {
 public:
  bool requested() override { return false; }
};

AbsentFiles absent_files;
AbsentMemory absent_memory;
AbsentClock absent_clock;
AbsentSerial absent_serial;
AbsentParallel absent_parallel;
AbsentAlerts absent_alerts;
AbsentInterpreter absent_interpreter;
AbsentInterrupts absent_interrupts;

Platform installed{&absent_files,    &absent_memory, &absent_clock,       &absent_serial,
                   &absent_parallel, &absent_alerts, &absent_interpreter, &absent_interrupts};

template <typename T>
T* or_absent(T* service, T* absent) {
  return service != nullptr ? service : absent;
}

}  // namespace

const Platform& platform() { return installed; }

void install_platform(const Platform& services) {
  installed.files = or_absent<DosFiles>(services.files, &absent_files);
  installed.memory = or_absent<DosMemory>(services.memory, &absent_memory);
  installed.clock = or_absent<DosClock>(services.clock, &absent_clock);
  installed.serial = or_absent<SerialBios>(services.serial, &absent_serial);
  installed.parallel = or_absent<ParallelBios>(services.parallel, &absent_parallel);
  installed.alerts = or_absent<AlertService>(services.alerts, &absent_alerts);
  installed.interpreter =
      or_absent<InterpreterService>(services.interpreter, &absent_interpreter);
  installed.interrupts = or_absent<InterruptService>(services.interrupts, &absent_interrupts);
}

}  // namespace psdrv
