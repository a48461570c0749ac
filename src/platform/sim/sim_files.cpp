#include "platform/sim/sim_files.h"

#include <algorithm>
#include <cstring>

#include "platform/dos_names.h"

namespace psdrv {
namespace {

// Handles 0 to 4 belong to DOS's standard devices.
constexpr std::uint16_t kFirstHandle = 5;
// The search slot lives in the first reserved bytes of the dta, plus one.
constexpr unsigned kDtaSlotOffset = 0;

}  // namespace

std::string SimDosFiles::key_of(const std::string& name) {
  std::string key;
  for (char c : name) key += c == '/' ? '\\' : dos_upper(c);
  return key;
}

void SimDosFiles::add_file(const std::string& name, const std::string& contents) {
  files_[key_of(name)] = std::vector<std::uint8_t>(contents.begin(), contents.end());
}

void SimDosFiles::add_file(const std::string& name, const std::vector<std::uint8_t>& contents) {
  files_[key_of(name)] = contents;
}

bool SimDosFiles::exists(const std::string& name) const { return files_.count(key_of(name)) != 0; }

std::string SimDosFiles::contents(const std::string& name) const {
  const auto it = files_.find(key_of(name));
  if (it == files_.end()) return {};
  return std::string(it->second.begin(), it->second.end());
}

int SimDosFiles::open_handles() const {
  return static_cast<int>(std::count_if(handles_.begin(), handles_.end(),
                                        [](const OpenFile& f) { return f.in_use; }));
}

SimDosFiles::OpenFile* SimDosFiles::file_of(std::uint16_t handle) {
  if (handle < kFirstHandle) return nullptr;
  const std::size_t index = handle - kFirstHandle;
  if (index >= handles_.size() || !handles_[index].in_use) return nullptr;
  return &handles_[index];
}

std::uint16_t SimDosFiles::take_handle(const std::string& key) {
  std::size_t index = 0;
  while (index < handles_.size() && handles_[index].in_use) ++index;
  if (index == handles_.size()) handles_.emplace_back();
  handles_[index] = OpenFile{key, 0, true};
  return static_cast<std::uint16_t>(index + kFirstHandle);
}

std::uint16_t SimDosFiles::open(const char* name, DosOpenMode) {
  const std::string key = key_of(name);
  if (refuse_open || files_.count(key) == 0) return 0;
  return take_handle(key);
}

std::uint16_t SimDosFiles::create(const char* name) {
  if (refuse_create) return 0;
  const std::string key = key_of(name);
  files_[key].clear();
  return take_handle(key);
}

std::int32_t SimDosFiles::read(std::uint16_t handle, std::uint8_t* buffer, std::uint16_t count) {
  OpenFile* file = file_of(handle);
  if (file == nullptr || fail_reads) return -1;
  const std::vector<std::uint8_t>& data = files_[file->key];
  if (file->position >= data.size()) return 0;
  const std::size_t n = std::min<std::size_t>(count, data.size() - file->position);
  std::memcpy(buffer, data.data() + file->position, n);
  file->position += n;
  return static_cast<std::int32_t>(n);
}

std::int32_t SimDosFiles::write(std::uint16_t handle, const std::uint8_t* data,
                                std::uint16_t count) {
  const int call = write_calls_++;
  write_sizes_.push_back(count);
  OpenFile* file = file_of(handle);
  if (file == nullptr || call == fail_write_at) return -1;
  std::size_t n = count;
  if (call == short_write_at && n > 0) --n;
  std::vector<std::uint8_t>& contents = files_[file->key];
  if (contents.size() < file->position + n) contents.resize(file->position + n);
  std::memcpy(contents.data() + file->position, data, n);
  file->position += n;
  return static_cast<std::int32_t>(n);
}

std::int64_t SimDosFiles::seek(std::uint16_t handle, std::int32_t offset, DosSeekMethod method) {
  OpenFile* file = file_of(handle);
  if (file == nullptr) return -1;
  const std::int64_t size = static_cast<std::int64_t>(files_[file->key].size());
  std::int64_t base = 0;
  if (method == kSeekCurrent) base = static_cast<std::int64_t>(file->position);
  if (method == kSeekEnd) base = size;
  const std::int64_t position = base + offset;
  if (position < 0) return -1;
  file->position = static_cast<std::size_t>(position);
  return position;
}

bool SimDosFiles::close(std::uint16_t handle) {
  OpenFile* file = file_of(handle);
  if (file == nullptr) return false;
  file->in_use = false;
  return !fail_close;
}

bool SimDosFiles::report_after(Search& search, const std::string& after, std::uint8_t* dta) {
  for (auto it = files_.upper_bound(after); it != files_.end(); ++it) {
    const std::string& key = it->first;
    if (key.compare(0, search.directory.size(), search.directory) != 0) continue;
    const std::string name = key.substr(search.directory.size());
    if (name.find('\\') != std::string::npos) continue;
    if (!dos_name_is_8_3(name.c_str()) || !dos_wildcard_match(search.pattern.c_str(), name.c_str())) {
      continue;
    }
    search.last_found = key;
    std::memset(dta + kDtaReservedSize, 0, kDtaSize - kDtaReservedSize);
    const std::uint32_t size = static_cast<std::uint32_t>(it->second.size());
    for (unsigned i = 0; i < 4; ++i) dta[kDtaSizeOffset + i] = static_cast<std::uint8_t>(size >> (8 * i));
    std::memcpy(dta + kDtaNameOffset, name.c_str(), name.size() + 1);
    return true;
  }
  return false;
}

bool SimDosFiles::find_first(const char* pattern, std::uint8_t, std::uint8_t* dta) {
  const std::string key = key_of(pattern);
  const std::size_t cut = key.find_last_of("\\:");
  Search search;
  search.directory = cut == std::string::npos ? "" : key.substr(0, cut + 1);
  search.pattern = cut == std::string::npos ? key : key.substr(cut + 1);
  searches_.push_back(search);
  std::memset(dta, 0, kDtaReservedSize);
  const std::size_t slot = searches_.size();
  std::memcpy(dta + kDtaSlotOffset, &slot, sizeof slot);
  return report_after(searches_.back(), search.directory, dta);
}

bool SimDosFiles::find_next(std::uint8_t* dta) {
  std::size_t slot = 0;
  std::memcpy(&slot, dta + kDtaSlotOffset, sizeof slot);
  if (slot == 0 || slot > searches_.size()) return false;
  Search& search = searches_[slot - 1];
  return report_after(search, search.last_found, dta);
}

}  // namespace psdrv
