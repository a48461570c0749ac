#include "document_tap.h"

#include <utility>

namespace psdrv::host {

void DocumentTap::begin_document() {
  end_document();
  open_ = true;
  ++begun_;
}

void DocumentTap::end_document() {
  if (open_ && !current_.empty()) {
    documents_.push_back(std::move(current_));
    numbers_.push_back(begun_);
  }
  current_.clear();
  open_ = false;
}

void DocumentTap::drop_document() {
  if (open_) --begun_;
  current_.clear();
  open_ = false;
}

void DocumentTap::take(const std::uint8_t* data, std::size_t count) {
  if (open_ && data != nullptr) current_.append(reinterpret_cast<const char*>(data), count);
}

namespace {

// The bytes of a write are kept as far as the file took them.
class TappedFiles final : public DosFiles {
 public:
  TappedFiles(DosFiles& inner, OutputSink& tap) : inner_(inner), tap_(tap) {}
  std::uint16_t open(const char* name, DosOpenMode mode) override {
    return inner_.open(name, mode);
  }
  std::uint16_t create(const char* name) override { return inner_.create(name); }
  std::int32_t read(std::uint16_t handle, std::uint8_t* buffer, std::uint16_t count) override {
    return inner_.read(handle, buffer, count);
  }
  // The driver writes nothing but its output channel's file.
  std::int32_t write(std::uint16_t handle, const std::uint8_t* data, std::uint16_t count) override {
    const std::int32_t written = inner_.write(handle, data, count);
    if (written > 0) tap_.take(data, static_cast<std::size_t>(written));
    return written;
  }
  std::int64_t seek(std::uint16_t handle, std::int32_t offset, DosSeekMethod method) override {
    return inner_.seek(handle, offset, method);
  }
  bool close(std::uint16_t handle) override { return inner_.close(handle); }
  bool find_first(const char* pattern, std::uint8_t mask, std::uint8_t* dta) override {
    return inner_.find_first(pattern, mask, dta);
  }
  bool find_next(std::uint8_t* dta) override { return inner_.find_next(dta); }

 private:
  DosFiles& inner_;
  OutputSink& tap_;
};

// A byte was sent when the port reports no time-out.
class TappedSerial final : public SerialBios {
 public:
  TappedSerial(SerialBios& inner, OutputSink& tap) : inner_(inner), tap_(tap) {}
  std::uint16_t init(std::uint8_t port, std::uint8_t params) override {
    return inner_.init(port, params);
  }
  std::uint8_t send(std::uint8_t port, std::uint8_t byte) override {
    const std::uint8_t line = inner_.send(port, byte);
    if ((line & kLineTimeout) == 0) tap_.take(&byte, 1);
    return line;
  }
  std::uint16_t receive(std::uint8_t port) override { return inner_.receive(port); }
  std::uint16_t status(std::uint8_t port) override { return inner_.status(port); }
  bool installed(std::uint8_t port) override { return inner_.installed(port); }

 private:
  SerialBios& inner_;
  OutputSink& tap_;
};

// A byte was printed when the status shows none of the failures that make
// the driver print it again.
class TappedParallel final : public ParallelBios {
 public:
  TappedParallel(ParallelBios& inner, OutputSink& tap) : inner_(inner), tap_(tap) {}
  std::uint8_t print(std::uint8_t port, std::uint8_t byte) override {
    const std::uint8_t status = inner_.print(port, byte);
    if ((status & kPrinterFailureBits) == 0) tap_.take(&byte, 1);
    return status;
  }
  std::uint8_t status(std::uint8_t port) override { return inner_.status(port); }
  bool installed(std::uint8_t port) override { return inner_.installed(port); }

 private:
  ParallelBios& inner_;
  OutputSink& tap_;
};

// A block was taken unless the interpreter asks for it again.
class TappedInterpreter final : public InterpreterService {
 public:
  TappedInterpreter(InterpreterService& inner, OutputSink& tap) : inner_(inner), tap_(tap) {}
  bool vector_set() override { return inner_.vector_set(); }
  // An answer that comes behind the blocks may show an error with a status.
  InterpreterReply status() override {
    const InterpreterReply reply = inner_.status();
    if ((reply.status & (kInterpProcessingError | kInterpFatalError)) != 0) tap_.interpreter_failed();
    return reply;
  }
  InterpreterReply read_message(std::uint8_t* message) override {
    return inner_.read_message(message);
  }
  InterpreterReply send_block(const std::uint8_t* data, std::uint16_t count,
                              std::uint16_t end_of_job) override {
    if (!sending_) tap_.interpreter_sending();
    sending_ = true;
    const InterpreterReply reply = inner_.send_block(data, count, end_of_job);
    if ((reply.status & kInterpAgain) == 0) tap_.take(data, count);
    if ((reply.status & (kInterpProcessingError | kInterpFatalError)) != 0) tap_.interpreter_failed();
    return reply;
  }

 private:
  InterpreterService& inner_;
  OutputSink& tap_;
  bool sending_ = false;
};

}  // namespace

struct TappedServices::Wrappers {
  std::unique_ptr<TappedFiles> files;
  std::unique_ptr<TappedSerial> serial;
  std::unique_ptr<TappedParallel> parallel;
  std::unique_ptr<TappedInterpreter> interpreter;
};

TappedServices::TappedServices(const Platform& plain, OutputSink& tap)
    : wrappers_(std::make_unique<Wrappers>()), tap_(tap), services_(plain) {
  if (plain.files != nullptr) {
    wrappers_->files = std::make_unique<TappedFiles>(*plain.files, tap);
    services_.files = wrappers_->files.get();
  }
  if (plain.serial != nullptr) {
    wrappers_->serial = std::make_unique<TappedSerial>(*plain.serial, tap);
    services_.serial = wrappers_->serial.get();
  }
  if (plain.parallel != nullptr) {
    wrappers_->parallel = std::make_unique<TappedParallel>(*plain.parallel, tap);
    services_.parallel = wrappers_->parallel.get();
  }
  replace_interpreter(plain.interpreter);
}

void TappedServices::replace_interpreter(InterpreterService* plain) {
  wrappers_->interpreter.reset();
  services_.interpreter = nullptr;
  if (plain == nullptr) return;
  wrappers_->interpreter = std::make_unique<TappedInterpreter>(*plain, tap_);
  services_.interpreter = wrappers_->interpreter.get();
}

TappedServices::~TappedServices() = default;

}  // namespace psdrv::host
