// The DOS file services the driver uses (INT 21h functions 3Ch to 42h, 4Eh
// and 4Fh), as an interface. Results keep their DOS meaning: a handle is never
// 0, so 0 reports a failed open; counts are bytes moved.
#pragma once

#include <cstdint>

namespace psdrv {

// Layout of the disk transfer area of a directory search.
inline constexpr unsigned kDtaReservedSize = 21;   // the service's own search state
inline constexpr unsigned kDtaAttributeOffset = 21;
inline constexpr unsigned kDtaTimeOffset = 22;
inline constexpr unsigned kDtaDateOffset = 24;
inline constexpr unsigned kDtaSizeOffset = 26;
inline constexpr unsigned kDtaNameOffset = 30;     // NUL-terminated 8.3 name, 13 bytes
inline constexpr unsigned kDtaSize = 43;

// Attribute bits of a search mask and of a found file.
inline constexpr std::uint8_t kAttrReadOnly = 0x01;
inline constexpr std::uint8_t kAttrHidden = 0x02;
inline constexpr std::uint8_t kAttrSystem = 0x04;
inline constexpr std::uint8_t kAttrDirectory = 0x10;
inline constexpr std::uint8_t kAttrArchive = 0x20;

enum DosOpenMode : std::uint8_t { kOpenRead = 0, kOpenWrite = 1, kOpenReadWrite = 2 };
enum DosSeekMethod : std::uint8_t { kSeekStart = 0, kSeekCurrent = 1, kSeekEnd = 2 };

class DosFiles {
 public:
  virtual ~DosFiles() = default;

  // Opens an existing file or a DOS device. Returns the handle, 0 on failure.
  virtual std::uint16_t open(const char* name, DosOpenMode mode) = 0;
  // Creates (or truncates) a file with normal attributes, opened for
  // reading and writing. Returns the handle, 0 on failure.
  virtual std::uint16_t create(const char* name) = 0;
  // Returns the bytes read (0 at the end of the file), -1 on error.
  virtual std::int32_t read(std::uint16_t handle, std::uint8_t* buffer,
                            std::uint16_t count) = 0;
  // Returns the bytes written, -1 on error.
  virtual std::int32_t write(std::uint16_t handle, const std::uint8_t* data,
                             std::uint16_t count) = 0;
  // Returns the new position from the start of the file, -1 on error.
  virtual std::int64_t seek(std::uint16_t handle, std::int32_t offset,
                            DosSeekMethod method) = 0;
  // Returns false when the system reports an error at the close: a write
  // that failed late (a full network disk, a quota).
  virtual bool close(std::uint16_t handle) = 0;

  // Starts a directory search; the last component of pattern may hold * and
  // ?. Files whose attributes are all in the mask are found besides normal
  // files. The search state lives in the dta's reserved bytes, as with DOS, so
  // a search continues from whatever dta contents find_next is given.
  virtual bool find_first(const char* pattern, std::uint8_t attribute_mask,
                          std::uint8_t* dta) = 0;
  virtual bool find_next(std::uint8_t* dta) = 0;
};

}  // namespace psdrv
