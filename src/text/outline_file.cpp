// Outline font files. A .PFA file is PostScript text and goes out as it is.
// A .PFB file is a chain of segments, each a marker byte, a type byte and,
// unless it is the end segment, a length of four bytes (least significant
// first) and that many bytes: type 1 holds text, which goes out unchanged,
// type 2 eight-bit data, which the printer reads as hexadecimal text. The
// file is taken through file_buffer in 1024-byte blocks and a segment's
// bytes are sent a block's run at a time, so no more of a font than one
// block is ever held. Both forms are read through once before they are
// sent, to find that the font program is whole.
#include "text/outline_file.h"

#include <algorithm>

#include "config/file_services.h"
#include "core/driver_state.h"
#include "text/font_program_end.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

// Type 2 is eight-bit data; every type but 1 and 3 is sent as data.
enum PfbSegmentType : std::uint8_t { kPfbText = 1, kPfbData = 2, kPfbEnd = 3 };

constexpr int kPfbLengthBytes = 4;
constexpr std::uint8_t kDosEndOfFile = 0x1A;

enum class PfbWalk { kEndSegment, kEndBetweenSegments, kCutShort };

// Makes sure file_buffer holds a byte not yet taken; a refill that yields
// nothing ends the file.
bool pfb_bytes_waiting(std::uint16_t handle) {
  if (state.pfb_pos >= state.pfb_len) {
    state.pfb_pos = 0;
    const std::uint16_t count = file_read(handle, state.file_buffer, kFileBufferSize);
    state.pfb_len = static_cast<std::int16_t>(std::min<std::size_t>(count, kFileBufferSize));
    if (state.pfb_len == 0) return false;
  }
  return true;
}

// The next byte of the file.
bool take_pfb_byte(std::uint16_t handle, std::uint8_t& byte) {
  if (!pfb_bytes_waiting(handle)) return false;
  byte = state.file_buffer[state.pfb_pos];
  state.pfb_pos = static_cast<std::int16_t>(state.pfb_pos + 1);
  return true;
}

// Goes through the segments from the file's current position, sending
// their bytes when send is true, else showing them to program_end, and
// tells how the file ended.
PfbWalk walk_pfb(std::uint16_t handle, bool send, FontProgramEnd* program_end) {
  state.pfb_pos = 0;
  state.pfb_len = 0;
  for (;;) {
    std::uint8_t marker = 0;  // 128 in a well-formed file; not looked at
    if (!take_pfb_byte(handle, marker)) return PfbWalk::kEndBetweenSegments;
    std::uint8_t type = 0;
    if (!take_pfb_byte(handle, type)) return PfbWalk::kCutShort;
    if (type == kPfbEnd) return PfbWalk::kEndSegment;
    std::uint32_t length = 0;
    for (int i = 0; i < kPfbLengthBytes; ++i) {
      std::uint8_t b = 0;
      if (!take_pfb_byte(handle, b)) return PfbWalk::kCutShort;
      length |= static_cast<std::uint32_t>(b) << (8 * i);
    }
    // A signed length: 2^31 and more copy nothing.
    if (program_end != nullptr && type != kPfbText && static_cast<std::int32_t>(length) > 0) {
      program_end->encrypted_part();
    }
    for (auto left = static_cast<std::int32_t>(length); left > 0;) {
      if (!pfb_bytes_waiting(handle)) return PfbWalk::kCutShort;
      const auto run = static_cast<std::int16_t>(std::min<std::int32_t>(left, state.pfb_len - state.pfb_pos));
      if (send) {
        const std::uint8_t* bytes = state.file_buffer + state.pfb_pos;
        if (type == kPfbText) {
          ps_put_bytes(bytes, static_cast<std::size_t>(run));
        } else {
          ps_put_hex_bytes(bytes, static_cast<std::size_t>(run), 0);
        }
      } else if (program_end != nullptr && type == kPfbText) {
        program_end->text(state.file_buffer + state.pfb_pos, static_cast<std::size_t>(run));
      }
      state.pfb_pos = static_cast<std::int16_t>(state.pfb_pos + run);
      left -= run;
    }
  }
}

}  // namespace

bool pfa_file_is_whole(std::uint16_t handle, std::int32_t& send_length) {
  FontProgramEnd program_end;
  std::int32_t size = 0;
  std::int32_t end_of_file_bytes = 0;  // the 1Ah bytes the file ends with so far
  for (;;) {
    const std::uint16_t count = file_read(handle, state.file_buffer, kFileBufferSize);
    if (count == 0) break;
    const std::size_t valid = std::min<std::size_t>(count, kFileBufferSize);
    program_end.text(state.file_buffer, valid);
    for (std::size_t i = 0; i < valid; ++i) {
      end_of_file_bytes = state.file_buffer[i] == kDosEndOfFile ? end_of_file_bytes + 1 : 0;
    }
    size += static_cast<std::int32_t>(valid);
  }
  send_length = size - end_of_file_bytes;
  return program_end.whole();
}

void send_pfa_file(std::uint16_t handle, std::int32_t length) {
  while (length > 0) {
    const std::uint16_t count = file_read(handle, state.file_buffer, kFileBufferSize);
    if (count == 0) return;
    const std::size_t valid = std::min<std::size_t>(
        {static_cast<std::size_t>(count), kFileBufferSize, static_cast<std::size_t>(length)});
    ps_put_bytes(state.file_buffer, valid);
    length -= static_cast<std::int32_t>(valid);
  }
}

bool pfb_file_is_whole(std::uint16_t handle) {
  FontProgramEnd program_end;
  return walk_pfb(handle, false, &program_end) != PfbWalk::kCutShort && program_end.whole();
}

void send_pfb_file(std::uint16_t handle) { walk_pfb(handle, true, nullptr); }

}  // namespace psdrv
