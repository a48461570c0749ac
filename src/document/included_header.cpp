// What the head of a file to include tells: whether it is PostScript at all,
// where its PostScript part lies (the whole file, or the section that a
// binary header points to), and the bounding box of its drawing, which may
// be deferred to the trailer with "(atend)".
#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include "config/file_services.h"
#include "core/driver_state.h"
#include "document/include_file.h"
#include "platform/dos_files.h"

namespace psdrv {
namespace {

// The binary header: its mark, then the section's offset and length as
// little-endian 32-bit numbers.
constexpr std::uint8_t kBinaryMark[4] = {0xC5, 0xD0, 0xD3, 0xC6};
constexpr std::size_t kSectionOffsetAt = 4;
constexpr std::size_t kSectionLengthAt = 8;
constexpr std::size_t kBinaryHeaderSize = 12;

constexpr std::string_view kCreatorMark = "%%Creator: YAX";
constexpr std::string_view kAdobeMark = "%!PS-Adobe-";
constexpr std::string_view kBoxComment = "%%BoundingBox:";
constexpr std::string_view kAtEnd = "(atend)";
constexpr std::string_view kTrailer = "%%Trailer";

std::int32_t little_endian_32(const std::uint8_t* p) {
  const std::uint32_t value = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                              static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  return static_cast<std::int32_t>(value);
}

// The byte after the first occurrence of text in [from, end), or null.
const std::uint8_t* search(const std::uint8_t* from, const std::uint8_t* end, std::string_view text) {
  if (from >= end) return nullptr;
  return mem_search(from, static_cast<std::size_t>(end - from),
                    reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The end of the block's bytes that belong to the PostScript part: a
// section shorter than a block is followed by the preview, which holds no
// comments of the drawing.
const std::uint8_t* block_end() {
  const std::int32_t valid =
      std::clamp<std::int32_t>(state.inc_remaining, 0, std::max<std::int16_t>(state.inc_fill, 0));
  return state.file_buffer + valid;
}

}  // namespace

void read_included_block_at(std::int32_t position) {
  file_seek(state.inc_handle, position, kSeekStart);
  state.inc_read = static_cast<std::int16_t>(
      file_read(state.inc_handle, state.file_buffer, static_cast<std::uint16_t>(kFileBufferSize)));
  state.inc_fill = state.inc_read;
}

bool read_included_header() {
  const std::uint32_t size = file_seek(state.inc_handle, 0, kSeekEnd);
  state.inc_remaining =
      static_cast<std::int32_t>(std::min<std::uint32_t>(size, std::numeric_limits<std::int32_t>::max()));
  state.inc_start = 0;
  // Nothing to place in an empty file; a DOS device (the keyboard, a serial
  // line) has no size either, and a read from it would wait for input.
  if (state.inc_remaining == 0) return false;
  read_included_block_at(0);
  check_included_header();
  return state.inc_kind != kIncludedNotPostScript && find_bounding_box();
}

void check_included_header() {
  const std::uint8_t* block = state.file_buffer;
  if (static_cast<std::size_t>(state.inc_read) >= kBinaryHeaderSize &&
      std::memcmp(block, kBinaryMark, sizeof kBinaryMark) == 0) {
    const std::int32_t offset = little_endian_32(block + kSectionOffsetAt);
    const std::int32_t length = little_endian_32(block + kSectionLengthAt);
    // A section before the start of the file or of negative length names
    // no bytes that could be read.
    if (offset < 0 || length < 0) {
      state.inc_kind = kIncludedNotPostScript;
      return;
    }
    state.inc_kind = kIncludedBinaryHeader;
    state.inc_start = offset;
    state.inc_remaining = length;
    return;
  }
  const std::uint8_t* end = block_end();
  const bool postscript =
      search(block, end, kCreatorMark) != nullptr || search(block, end, kAdobeMark) != nullptr;
  state.inc_kind = postscript ? kIncludedText : kIncludedNotPostScript;
}

bool find_bounding_box() {
  if (state.inc_kind == kIncludedBinaryHeader) read_included_block_at(state.inc_start);
  const std::uint8_t* numbers = search(state.file_buffer, block_end(), kBoxComment);
  if (numbers == nullptr) return false;
  const std::uint8_t* window_end =
      numbers +
      std::min<std::ptrdiff_t>(block_end() - numbers, static_cast<std::ptrdiff_t>(kIncludeAtendWindow));
  if (search(numbers, window_end, kAtEnd) != nullptr) {
    numbers = find_trailer_bounding_box();
    if (numbers == nullptr) return false;
  }
  for (std::int16_t& value : state.inc_box) numbers = parse_number(numbers, block_end(), value);
  return true;
}

const std::uint8_t* find_trailer_bounding_box() {
  if (state.inc_remaining < static_cast<std::int32_t>(kIncludeTrailerSize)) return nullptr;
  const std::int64_t position = static_cast<std::int64_t>(state.inc_start) + state.inc_remaining -
                                static_cast<std::int64_t>(kIncludeTrailerSize);
  if (position > std::numeric_limits<std::int32_t>::max()) return nullptr;
  read_included_block_at(static_cast<std::int32_t>(position));
  const std::uint8_t* after_trailer = search(state.file_buffer, block_end(), kTrailer);
  if (after_trailer == nullptr) return nullptr;
  return search(after_trailer, block_end(), kBoxComment);
}

}  // namespace psdrv
