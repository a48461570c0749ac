/*
 * Keeps a growing byte log in one unnamed temporary file. append() makes the file on first use and
 * writes at the tracked end, read() fetches ranges within that end, and a failure in append()
 * stays set until clear() resets the state.
 */
#include "record_store.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/linux/temp_files.h"

namespace psdrv::host {

SpillFile::~SpillFile() { clear(); }

void SpillFile::clear() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  failed_ = false;
  size_ = 0;
}

bool SpillFile::append(const void* data, std::size_t bytes) {
  if (failed_) return false;
  if (fd_ < 0) {
    // Nothing is left behind, whatever ends the run.
    fd_ = make_unnamed_temp_file("psdrv-map-");
    if (fd_ < 0) {
      failed_ = true;
      return false;
    }
  }
  const auto* at = static_cast<const char*>(data);
  std::size_t left = bytes;
  std::uint64_t offset = size_;
  while (left > 0) {
    // A short write moves all three cursors on and loops again. size_ is updated only after the
    // last byte, so a block that fails halfway stays outside what read() accepts.
    const ssize_t n = ::pwrite(fd_, at, left, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      return false;
    }
    at += n;
    left -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  size_ = offset;
  return true;
}

bool SpillFile::read(std::uint64_t offset, void* data, std::size_t bytes) const {
  if (fd_ < 0 || offset + bytes > size_) return false;
  auto* at = static_cast<char*>(data);
  while (bytes > 0) {
    // Reading at an explicit offset leaves no file position to disturb.
    const ssize_t n = ::pread(fd_, at, bytes, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    bytes -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

}  // namespace psdrv::host
