// Simulated DOS file services: files held in memory under case-blind DOS
// names, with faults that tests can switch on.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/dos_files.h"

namespace psdrv {

class SimDosFiles final : public DosFiles {
 public:
  // Faults.
  bool refuse_open = false;          // every open fails
  bool refuse_create = false;        // every create fails
  int fail_write_at = -1;            // the write call with this index (from 0) fails
  int short_write_at = -1;           // the write call with this index writes one byte less
  bool fail_close = false;           // every close reports an error (and still closes)
  bool fail_reads = false;           // every read reports an error

  // Puts a file in place; name is a DOS path ("C:\\DIR\\NAME.EXT").
  void add_file(const std::string& name, const std::string& contents);
  void add_file(const std::string& name, const std::vector<std::uint8_t>& contents);
  bool exists(const std::string& name) const;
  // The contents of a file, empty when it does not exist.
  std::string contents(const std::string& name) const;
  // Sizes of every write call, in order.
  const std::vector<std::uint16_t>& write_sizes() const { return write_sizes_; }
  int open_handles() const;

  std::uint16_t open(const char* name, DosOpenMode mode) override;
  std::uint16_t create(const char* name) override;
  std::int32_t read(std::uint16_t handle, std::uint8_t* buffer, std::uint16_t count) override;
  std::int32_t write(std::uint16_t handle, const std::uint8_t* data, std::uint16_t count) override;
  std::int64_t seek(std::uint16_t handle, std::int32_t offset, DosSeekMethod method) override;
  bool close(std::uint16_t handle) override;
  bool find_first(const char* pattern, std::uint8_t attribute_mask, std::uint8_t* dta) override;
  bool find_next(std::uint8_t* dta) override;

 private:
  struct OpenFile {
    std::string key;
    std::size_t position = 0;
    bool in_use = false;
  };
  struct Search {
    std::string directory;  // key prefix, ending in '\' or empty
    std::string pattern;    // last component
    std::string last_found; // key of the last name reported
  };

  static std::string key_of(const std::string& name);
  OpenFile* file_of(std::uint16_t handle);
  std::uint16_t take_handle(const std::string& key);
  bool report_after(Search& search, const std::string& after, std::uint8_t* dta);

  std::map<std::string, std::vector<std::uint8_t>> files_;
  std::vector<OpenFile> handles_;
  std::vector<Search> searches_;
  std::vector<std::uint16_t> write_sizes_;
  int write_calls_ = 0;
};

}  // namespace psdrv
