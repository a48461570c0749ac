#include "raster/image_reader.h"

#include <algorithm>
#include <cstring>

#include "config/file_services.h"
#include "core/driver_state.h"

namespace psdrv {
namespace {

// What follows the first 00h of a replication record: 00h, FFh (not
// examined) and the count.
constexpr std::uint16_t kRecordRest = 3;

// Moves the last valid byte to the front, where a give-back finds it, and
// reads the next block behind it. Returns the bytes read; none once the data
// has ended.
std::uint16_t refill() {
  if (state.img_count > 0) state.img_buf[0] = state.img_buf[state.img_count - 1];
  std::uint16_t got = 0;
  if (state.img_ended == 0) {
    got = file_read(state.image_file, state.img_buf + 1, static_cast<std::uint16_t>(kImageBlockSize));
  }
  state.img_count = static_cast<std::int16_t>(got + 1);
  state.img_pos = 1;
  return got;
}

}  // namespace

void img_prime() {
  state.img_ended = 0;
  state.img_pos = 0;
  state.img_count = static_cast<std::int16_t>(
      file_read(state.image_file, state.img_buf, static_cast<std::uint16_t>(kImageBufferSize)));
}

void img_read(std::uint16_t n, std::uint8_t* destination) {
  const int pos = state.img_pos;
  const int count = state.img_count;
  if (pos + n < count) {
    // Most reads are the one or two bytes that open a run.
    if (n <= 2) {
      for (int i = 0; i < n; ++i) destination[i] = state.img_buf[pos + i];
    } else {
      std::memcpy(destination, state.img_buf + pos, n);
    }
    state.img_pos = static_cast<std::int16_t>(pos + n);
    return;
  }
  // The rest of this block, then the start of the next one.
  const int left = std::max(count - pos, 0);
  std::memcpy(destination, state.img_buf + pos, static_cast<std::size_t>(left));
  const int needed = n - left;
  const int got = refill();
  const int taken = std::min(needed, got);
  std::memcpy(destination + left, state.img_buf + 1, static_cast<std::size_t>(taken));
  state.img_pos = static_cast<std::int16_t>(taken + 1);
  if (taken < needed) {
    // The file has ended: white instead of whatever an earlier block left.
    std::memset(destination + left + taken, 0, static_cast<std::size_t>(needed - taken));
    state.img_ended = 1;
  }
}

bool img_peek(std::uint8_t& byte) {
  if (state.img_pos >= state.img_count) {
    if (refill() == 0) {
      state.img_ended = 1;
      return false;
    }
  }
  byte = state.img_buf[state.img_pos];
  return true;
}

void img_give_back() {
  if (state.img_pos > 0) --state.img_pos;
}

int img_scan_line_start() {
  std::uint8_t byte = 0;
  if (!img_peek(byte)) return kScanLineDataEnded;
  if (byte != 0) return kScanLinePlain;
  img_read(1, &byte);
  std::uint8_t second = 0;
  if (!img_peek(second) || second != 0) {
    img_give_back();  // the 00h opens a pattern run
    return kScanLinePlain;
  }
  std::uint8_t rest[kRecordRest] = {};
  img_read(kRecordRest, rest);
  // A record that stands for no scan line would leave the printer one line
  // short of what the driver counted; it stands for its own line.
  return rest[2] == 0 ? 1 : rest[2];
}

}  // namespace psdrv
