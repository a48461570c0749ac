// The entry: copy in, dispatch, copy back. Under DOS the entry also switched
// to the driver's own stack with interrupts off; here a call simply runs on
// the caller's thread, which must not call again until it returns.
#include "core/driver_entry.h"

#include <algorithm>
#include <cstring>

#include "core/call_copy.h"
#include "core/dispatch.h"
#include "core/driver_state.h"

namespace psdrv {
namespace {

// Takes a count word as unsigned and cuts it to the buffer; the cut count is
// what handlers see. An array the host did not hand over holds nothing,
// whatever its count says: the handlers would otherwise read the words of an
// earlier call.
std::size_t capped_count(std::int16_t& count_word, std::size_t limit, const void* array) {
  if (array == nullptr) count_word = 0;
  const std::size_t n = static_cast<std::uint16_t>(count_word);
  if (n >= limit) {
    count_word = static_cast<std::int16_t>(limit);
    return limit;
  }
  return n;
}

}  // namespace

void copy_call_in(const ParamBlock& block) {
  state.params = block;
  std::memcpy(state.control, block.control, sizeof state.control);
  state.control[kCtlIntOutCount] = 0;
  state.control[kCtlPtsOutCount] = 0;

  const std::size_t points =
      capped_count(state.control[kCtlPtsInCount], kMaxPtsIn, block.pts_in);
  if (points != 0) {
    for (std::size_t i = 0; i < points; ++i) {
      state.pts_in[i].x = block.pts_in[2 * i];
      state.pts_in[i].y = block.pts_in[2 * i + 1];
    }
  }
  const std::size_t words = capped_count(state.control[kCtlIntInCount], kMaxIntIn, block.int_in);
  if (words != 0) {
    std::copy_n(block.int_in, words, state.int_in);
  }
}

void copy_call_out(const ParamBlock& block) {
  if (state.control[kCtlOpcode] == kOpcodeOpenWorkstation) block.control[kCtlHandle] = state.control[kCtlHandle];
  block.control[kCtlIntOutCount] = state.control[kCtlIntOutCount];
  block.control[kCtlPtsOutCount] = state.control[kCtlPtsOutCount];

  // Handlers never return more than the buffers hold; the cut guards the
  // host's arrays all the same.
  const std::size_t points =
      std::min<std::size_t>(static_cast<std::uint16_t>(state.control[kCtlPtsOutCount]), kPtsOutPoints);
  if (points != 0 && block.pts_out != nullptr) {
    for (std::size_t i = 0; i < points; ++i) {
      block.pts_out[2 * i] = state.pts_out[i].x;
      block.pts_out[2 * i + 1] = state.pts_out[i].y;
    }
  }
  const std::size_t words =
      std::min<std::size_t>(static_cast<std::uint16_t>(state.control[kCtlIntOutCount]), kIntOutWords);
  if (words != 0 && block.int_out != nullptr) {
    std::copy_n(state.int_out, words, block.int_out);
  }
}

std::int16_t driver_entry(const ParamBlock& block, std::uint16_t ax,
                          const DriverDirectoryBlock* directory) noexcept {
  if (ax == 0) state.driver_dir = directory;
  if (block.control == nullptr) return 0;
  copy_call_in(block);
  state.call_result = 0;
  dispatch_call();
  copy_call_out(block);
  return state.call_result;
}

}  // namespace psdrv
