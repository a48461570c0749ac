#include "script_call_arrays.h"

#include <algorithm>

namespace psdrv::script {
namespace {

// The words listed, then 0 up to the count. Plain loops: the arrays are
// mostly a word or two long, where a call of memmove and memset costs more
// than the words.
void fill_array(std::vector<std::int16_t>& array, const std::vector<std::int16_t>& listed,
                std::size_t count) {
  array.resize(count);
  const std::size_t copied = std::min(listed.size(), count);
  std::int16_t* const out = array.data();
  for (std::size_t i = 0; i < copied; ++i) out[i] = listed[i];
  for (std::size_t i = copied; i < count; ++i) out[i] = 0;
}

}  // namespace

void fill_call_arrays(const ScriptCall& call, std::int16_t handle, ScriptCallArrays& arrays) {
  const std::uint16_t int_count = call.int_in_count();
  const std::uint16_t pts_count = call.pts_in_count();
  fill_array(arrays.int_in, call.int_in, int_count);
  fill_array(arrays.pts_in, call.pts_in, 2 * static_cast<std::size_t>(pts_count));
  arrays.control.fill(0);
  arrays.control[kCtlOpcode] = call.opcode;
  arrays.control[kCtlPtsInCount] = static_cast<std::int16_t>(pts_count);
  arrays.control[kCtlIntInCount] = static_cast<std::int16_t>(int_count);
  arrays.control[kCtlSubFunction] = call.sub_function;
  arrays.control[kCtlHandle] = handle;
}

}  // namespace psdrv::script
