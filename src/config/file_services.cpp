// File services over the installed DOS file interface. Each operation is one
// DOS request; every failure becomes 0.
#include "config/file_services.h"

#include <cstring>

#include "core/driver_state.h"
#include "platform/platform.h"

namespace psdrv {
namespace {

// Read-only and hidden files are found besides normal ones.
constexpr std::uint8_t kSearchAttributes = kAttrReadOnly | kAttrHidden;

}  // namespace

// An empty name stops here, before DOS is asked. str_append and driver_path leave an empty string
// when a path does not fit, so a path that could not be built ends as handle 0.
std::uint16_t file_open(const char* name) {
  if (name == nullptr || name[0] == '\0') return 0;
  return platform().files->open(name, kOpenRead);
}

std::uint16_t file_read(std::uint16_t handle, std::uint8_t* buffer, std::uint16_t count) {
  if (handle == 0 || count == 0) return 0;
  const std::int32_t got = platform().files->read(handle, buffer, count);
  if (got <= 0) return 0;
  // The cap keeps the result within the caller's buffer even if the service reports more than was
  // asked for.
  return static_cast<std::uint16_t>(got > count ? count : got);
}

std::uint32_t file_seek(std::uint16_t handle, std::int32_t offset, std::uint8_t method) {
  if (handle == 0) return 0;
  const std::int64_t position =
      platform().files->seek(handle, offset, static_cast<DosSeekMethod>(method));
  // The position is checked in 64 bits before it is narrowed. A result of 0 can also mean a
  // successful move to the start, so callers cannot tell the two apart.
  if (position < 0 || position > 0xFFFFFFFFll) return 0;
  return static_cast<std::uint32_t>(position);
}

void file_close(std::uint16_t handle) {
  if (handle != 0) platform().files->close(handle);
}

std::int16_t find_first(const char* pattern) {
  if (pattern == nullptr || pattern[0] == '\0') return 0;
  // search_record carries both the state find_next resumes from and the name found_name points at.
  // Another search replaces both, so a caller that nests searches must save the record and put it
  // back.
  return platform().files->find_first(pattern, kSearchAttributes, state.search_record) ? 1 : 0;
}

std::int16_t find_next() {
  return platform().files->find_next(state.search_record) ? 1 : 0;
}

const char* found_name() {
  // The name field is NUL-terminated by the service; the last byte of the
  // record is forced to NUL so that a faulty service cannot run us past it.
  state.search_record[kSearchRecordSize - 1] = 0;
  return reinterpret_cast<const char*>(state.search_record + kSearchNameOffset);
}

bool driver_path(char* out, std::size_t out_size, const char* name) {
  if (out_size == 0) return false;
  out[0] = '\0';
  const DriverDirectoryBlock* block = state.driver_dir;
  if (block == nullptr) return false;

  // The first element of the block is the drive number, 0 giving a; the NUL-terminated directory
  // follows directly. A directory of 7 characters and a name of 12 need 2 + 7 + 1 + 12 + 1 = 23
  // bytes.
  const char* directory = reinterpret_cast<const char*>(block + 1);
  const std::size_t directory_length = std::strlen(directory);
  const std::size_t name_length = std::strlen(name);
  // Drive letter, colon, directory, backslash, name, NUL.
  if (2 + directory_length + 1 + name_length + 1 > out_size) return false;

  char* p = out;
  *p++ = static_cast<char>('a' + block[0]);
  *p++ = ':';
  std::memcpy(p, directory, directory_length);
  p += directory_length;
  *p++ = '\\';
  std::memcpy(p, name, name_length + 1);
  return true;
}

bool str_append(char* destination, std::size_t destination_size, const char* source) {
  if (destination_size == 0) return false;
  // The bounded scan yields destination_size when no NUL is found, and the test below then refuses
  // the append instead of running on.
  const std::size_t used = strnlen(destination, destination_size);
  const std::size_t add = std::strlen(source);
  if (used >= destination_size || used + add + 1 > destination_size) {
    destination[0] = '\0';
    return false;
  }
  std::memcpy(destination + used, source, add + 1);
  return true;
}

const std::uint8_t* mem_search(const std::uint8_t* buffer, std::size_t length,
                               const std::uint8_t* pattern, std::size_t pattern_length) {
  if (pattern_length == 0 || pattern_length > length) return nullptr;
  // The length test above must come first, or this unsigned subtraction would wrap. A pattern as
  // long as the buffer gives 0, a single try.
  const std::size_t last_start = length - pattern_length;
  for (std::size_t i = 0; i <= last_start; ++i) {
    if (buffer[i] != pattern[0]) continue;
    if (std::memcmp(buffer + i + 1, pattern + 1, pattern_length - 1) == 0) {
      // When the pattern closes the buffer this equals buffer + length, so callers must compare it
      // with their end before reading.
      return buffer + i + pattern_length;
    }
  }
  return nullptr;
}

const std::uint8_t* parse_number(const std::uint8_t* text, const std::uint8_t* end,
                                 std::int16_t& result) {
  const std::uint8_t* p = text;
  while (p < end && *p <= 32) ++p;

  bool negative = false;
  if (p < end && *p == '-') {
    negative = true;
    ++p;
  }

  // 16-bit accumulation, as the numbers of the driver's files are words.
  std::uint16_t magnitude = 0;
  bool raise = false;
  bool in_fraction = false;
  bool first_fraction_digit = false;
  for (; p < end; ++p) {
    const std::uint8_t c = *p;
    if (c == '.') {
      in_fraction = true;
      first_fraction_digit = true;
    } else if (c >= '0' && c <= '9') {
      if (!in_fraction) {
        magnitude = static_cast<std::uint16_t>(magnitude * 10u + (c - '0'));
      } else if (first_fraction_digit) {
        // Only the first digit after the point counts: 12.5 gives 13, while 12.49 stays 12.
        if (c >= '5') raise = true;
        first_fraction_digit = false;
      }
    } else {
      break;
    }
  }

  const std::uint16_t value = static_cast<std::uint16_t>(magnitude + (raise ? 1u : 0u));
  // The sign is applied after rounding, so -2.5 becomes -3. Values beyond 16 bits wrap: 40000
  // comes out as -25536. Without digits the result is 0.
  result = static_cast<std::int16_t>(negative ? static_cast<std::uint16_t>(0u - value) : value);
  return p;
}

}  // namespace psdrv
