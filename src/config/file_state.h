// Fields of the file services: the directory-search record and the one
// buffer through which every reader of files takes its blocks.
#pragma once

#include <cstdint>

#include "core/limits.h"

namespace psdrv {

struct FileServiceState {
  // Disk transfer area of directory searches; after a successful search the
  // name found stands at kSearchNameOffset.
  std::uint8_t search_record[kSearchRecordSize]{};
  std::uint8_t file_buffer[kFileBufferSize]{};
};

}  // namespace psdrv
