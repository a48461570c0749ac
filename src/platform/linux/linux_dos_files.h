// DOS file services on a POSIX file system.
//
// DOS names are mapped onto the host: a name with a drive letter ("C:\X\Y")
// goes through the drive table, which maps each letter to a host directory;
// a name without one is a host path, relative to the current directory or
// absolute. Backslashes become slashes, and a component that does not exist
// as spelled is matched without regard to case, as DOS would; on a drive,
// links are followed but never out of the drive. The DOS device
// names (NUL, CON, PRN, AUX, LPT1 to LPT3, COM1 to COM4, with or without an
// extension, in any directory) name devices, not files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dos_files.h"

namespace psdrv {

class FailureNotes;
class FileGuard;

class LinuxDosFiles final : public DosFiles {
 public:
  LinuxDosFiles();
  ~LinuxDosFiles() override;
  LinuxDosFiles(const LinuxDosFiles&) = delete;
  LinuxDosFiles& operator=(const LinuxDosFiles&) = delete;

  // Maps a drive letter (either case) to a host directory. Returns false
  // for a letter outside A to Z or a directory path too long to keep.
  bool map_drive(char letter, const char* host_directory);
  // Removes a mapping.
  void unmap_drive(char letter);

  // Host devices behind the DOS printer and serial device names; the
  // defaults are /dev/lp0.. and /dev/ttyS0... Index 0 is LPT1 (PRN) or COM1 (AUX).
  bool set_printer_device(unsigned index, const char* host_path);
  bool set_serial_device(unsigned index, const char* host_path);
  // Leaves LPTn or COMn without a device: the name can no more be opened
  // than a device that is not there. For a port whose bytes go to a
  // command: a name in a call never starts one.
  void withhold_printer_device(unsigned index);
  void withhold_serial_device(unsigned index);
  // Whether an open asked for a withheld device since the last time this
  // was asked, and which: printer set for LPTn, else COMn; index from 0.
  bool take_withheld_request(bool& printer, unsigned& index);
  // Whether an output was opened on a file that held bytes already and
  // moved to its end (the driver appends to an existing output) since the
  // last time this was asked: the file's host path and the bytes it held.
  bool take_append(std::string& path, std::int64_t& size);

  // The descriptor that writing CON writes to, duplicated at each open; the
  // caller keeps it open. The default is 1, the standard output.
  void set_console_output(int fd);

  // The guard that keeps every open from writing a file the driver reads
  // and from reading an output that is open; none: no such check.
  void set_guard(FileGuard* guard);
  // Where the reasons of failed opens, writes and closes go (see
  // failure_notes.h): every read open that fails, and every create, write
  // and close of an output; none: they are not kept.
  void set_failure_notes(FailureNotes* notes);

  // The host path that a DOS name maps to, as open() would use it, into out
  // (out_size bytes). False when the name cannot be mapped (unknown drive,
  // too long). Exposed for tests and diagnostics.
  bool host_path(const char* dos_name, char* out, std::size_t out_size) const;
  // How many times a directory has been read for a search. For tests.
  unsigned long directory_reads() const;
  // How many times create has cut a file that held something. For tests.
  unsigned long truncations() const;

  std::uint16_t open(const char* name, DosOpenMode mode) override;
  std::uint16_t create(const char* name) override;
  std::int32_t read(std::uint16_t handle, std::uint8_t* buffer, std::uint16_t count) override;
  std::int32_t write(std::uint16_t handle, const std::uint8_t* data, std::uint16_t count) override;
  std::int64_t seek(std::uint16_t handle, std::int32_t offset, DosSeekMethod method) override;
  bool close(std::uint16_t handle) override;
  bool find_first(const char* pattern, std::uint8_t attribute_mask, std::uint8_t* dta) override;
  bool find_next(std::uint8_t* dta) override;

  // Limits of the fixed tables.
  static constexpr std::size_t kMaxHostPath = 4096;
  static constexpr std::size_t kMaxHandles = 20;  // as DOS's FILES=20
  static constexpr std::size_t kSearchSlots = 8;

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace psdrv
