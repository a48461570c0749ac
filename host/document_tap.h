// A copy of every document that a run delivers, for the preview. The tap
// sits between the driver and the services that take its output (the DOS
// file services' writes, the serial and parallel ports' bytes, the resident
// interpreter's blocks) and keeps each byte as its device took it, so that
// a document appended to an existing file, or sent to a printer, is kept
// just as this run wrote it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace psdrv::host {

// What takes the bytes that the devices took, in the order they left the
// driver, hears that the resident interpreter is being sent blocks (before
// the first one it takes), and of an error the interpreter reports (after
// the block that showed it).
class OutputSink {
 public:
  virtual void take(const std::uint8_t* data, std::size_t count) = 0;
  virtual void interpreter_sending() {}
  virtual void interpreter_failed() {}

 protected:
  ~OutputSink() = default;
};

class DocumentTap final : public OutputSink {
 public:
  // A document begins (an open workstation): bytes from now on are its own.
  void begin_document();
  // The document is complete (closed, or delivered as far as it was written).
  void end_document();
  // The open failed: there is no document.
  void drop_document();
  // Bytes a device took. Outside a document they belong to none.
  void take(const std::uint8_t* data, std::size_t count) override;

  // Every document kept, in the order they began; an empty one (an open
  // whose channel took nothing) is not kept.
  const std::vector<std::string>& documents() const { return documents_; }
  // The number of each document kept among the documents of the run (a
  // good open begins one), from 1: the document map's numbers.
  const std::vector<std::uint32_t>& numbers() const { return numbers_; }

 private:
  std::vector<std::string> documents_;
  std::vector<std::uint32_t> numbers_;
  std::string current_;
  bool open_ = false;
  std::uint32_t begun_ = 0;  // documents begun and not dropped
};

// The services of a platform, with their output going through a sink too.
class TappedServices {
 public:
  // Every member of `plain` that takes output is wrapped; the wrappers hold
  // plain's services, which must outlive this object, as must the sink.
  TappedServices(const Platform& plain, OutputSink& tap);
  ~TappedServices();
  TappedServices(const TappedServices&) = delete;
  TappedServices& operator=(const TappedServices&) = delete;

  // The services to install.
  const Platform& services() const { return services_; }
  // Wraps another interpreter in place of the one given (none: nullptr);
  // services().interpreter is then its wrapper.
  void replace_interpreter(InterpreterService* plain);

 private:
  struct Wrappers;
  std::unique_ptr<Wrappers> wrappers_;
  OutputSink& tap_;
  Platform services_;
};

}  // namespace psdrv::host
