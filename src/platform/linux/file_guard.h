// Keeps the driver from writing a file that it reads. An output that is the
// preamble would be copied into itself for ever, and one that is the error
// strings or the configuration would destroy them; a file that is being
// written must not be copied into the document either. The guard knows
// files by their identity (device and inode), so another name for the same
// file, a link or a different case changes nothing.
//
// The backends of one host share one guard: the file services ask it at
// every open, the serial and parallel ports when they open their devices.
// Only regular files are kept: the driver reads nothing else.
#pragma once

#include <sys/types.h>

#include <vector>

namespace psdrv {

class FileGuard {
 public:
  // Marks the file at host_path, when it is a regular file, as one the
  // driver reads (the preamble, the error strings, the configuration).
  void protect(const char* host_path);
  bool is_protected(const char* host_path) const;

  // A descriptor just opened for reading. False when its file is an output
  // open at this moment; otherwise the file is remembered as read.
  bool admit_reader(int fd);
  // A descriptor just opened for writing, before anything is written or
  // cut. False when its file is one the driver reads or has read; otherwise
  // it counts as an open output until release_writer.
  bool admit_writer(int fd);
  void release_writer(int fd);
  // Whether the file at host_path is one that was admitted as a writer
  // (an output of the driver, a port device that is a file).
  bool was_written(const char* host_path) const;

 private:
  struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity&) const = default;
  };
  struct Writer {
    int fd = -1;
    Identity identity;
  };

  static bool identity_of(int fd, Identity& identity);
  bool is_read(const Identity& identity) const;

  std::vector<Identity> read_;
  std::vector<Writer> writers_;
  std::vector<Identity> written_;
};

}  // namespace psdrv
