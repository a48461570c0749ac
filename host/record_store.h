// Records of one fixed size, appended and read back by their number, for a
// map that grows with every call of a run. The newest records are held in
// memory; once kHeld of them are held they move to a file of their own in
// $TMPDIR (default /tmp), unlinked as soon as it is made, so that a run of
// millions of calls keeps the same memory and leaves no file behind. When
// no such file can be made or written, the records stay in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace psdrv::host {

// The file that records move to: opened at the first append, closed with
// the object.
class SpillFile {
 public:
  SpillFile() = default;
  ~SpillFile();
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;

  // Appends bytes at the end; false when the file cannot be made or
  // written, and from then on.
  bool append(const void* data, std::size_t bytes);
  // Reads bytes at offset; false when they cannot be read.
  bool read(std::uint64_t offset, void* data, std::size_t bytes) const;
  // Forgets everything and gives the file back.
  void clear();

 private:
  int fd_ = -1;
  bool failed_ = false;
  std::uint64_t size_ = 0;
};

template <typename Record, std::size_t kHeld = 16384>
class RecordStore {
  static_assert(std::is_trivially_copyable_v<Record>);
  static_assert(kHeld > 0);

 public:
  void push_back(const Record& record) {
    if (held_.size() >= kHeld && !file_failed_) {
      if (file_.append(held_.data(), held_.size() * sizeof(Record))) {
        in_file_ += held_.size();
        held_.clear();
      } else {
        file_failed_ = true;
      }
    }
    held_.push_back(record);
  }

  std::uint64_t size() const { return in_file_ + held_.size(); }
  bool empty() const { return size() == 0; }

  // Record i, i below size(); a record that the file cannot give back reads
  // as a zeroed one.
  Record operator[](std::uint64_t i) const {
    if (i >= in_file_) return held_[static_cast<std::size_t>(i - in_file_)];
    Record record{};
    if (!file_.read(i * sizeof(Record), &record, sizeof record)) return Record{};
    return record;
  }
  Record back() const { return (*this)[size() - 1]; }

  // The records kept in the file, for tests.
  std::uint64_t in_file() const { return in_file_; }

  void clear() {
    file_.clear();
    file_failed_ = false;
    in_file_ = 0;
    held_.clear();
    held_.shrink_to_fit();
  }

 private:
  SpillFile file_;
  bool file_failed_ = false;
  std::uint64_t in_file_ = 0;
  std::vector<Record> held_;
};

}  // namespace psdrv::host
