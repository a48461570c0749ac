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

class DocumentTap {
 public:
  // A document begins (an open workstation): bytes from now on are its own.
  void begin_document();
  // The document is complete (closed, or delivered as far as it was written).
  void end_document();
  // The open failed: there is no document.
  void drop_document();
  // Bytes a device took. Outside a document they belong to none.
  void take(const std::uint8_t* data, std::size_t count);

  // Every document kept, in the order they began; an empty one (an open
  // whose channel took nothing) is not kept.
  const std::vector<std::string>& documents() const { return documents_; }

 private:
  std::vector<std::string> documents_;
  std::string current_;
  bool open_ = false;
};

// The services of a platform, with their output going through a tap too.
class TappedServices {
 public:
  // Every member of `plain` that takes output is wrapped; the wrappers hold
  // plain's services, which must outlive this object.
  TappedServices(const Platform& plain, DocumentTap& tap);
  ~TappedServices();
  TappedServices(const TappedServices&) = delete;
  TappedServices& operator=(const TappedServices&) = delete;

  // The services to install.
  const Platform& services() const { return services_; }

 private:
  struct Wrappers;
  std::unique_ptr<Wrappers> wrappers_;
  Platform services_;
};

}  // namespace psdrv::host
