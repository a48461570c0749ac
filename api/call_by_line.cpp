// Calls by the words of the call script: a line is read by the script
// room's reader (read_script_line), its arrays filled as psdrv fills them
// (fill_call_arrays) with the handle psdrv would pass (HandleRule), and the
// call made on the same path as psdrv_call, so that the recorder writes it
// as it writes every call. The call names and the nearest name come from
// the same room, so that a host's names and messages are psdrv's.
#include <psdrv/psdrv.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "api_bridge.h"
#include "call_names.h"
#include "call_script.h"
#include "core/limits.h"
#include "script_call_arrays.h"
#include "text_copy.h"

namespace psdrv::api {
namespace {

constexpr char kCallLine[] = "psdrv_call_line";

// The call and its arrays, kept from call to call (calls never overlap).
script::ScriptCall line_call;
script::ScriptCallArrays line_arrays;

// The reply of the call just made, from its control words and out arrays.
void fill_reply(std::int16_t result, const std::array<std::int16_t, kControlWords>& control,
                const std::array<std::int16_t, kIntOutWords>& int_out,
                const std::array<std::int16_t, 2 * kPtsOutPoints>& pts_out, psdrv_reply& reply) {
  reply.result = result;
  reply.handle = control[kCtlHandle];
  const std::size_t words =
      std::min<std::size_t>(static_cast<std::uint16_t>(control[kCtlIntOutCount]), kIntOutWords);
  const std::size_t points =
      std::min<std::size_t>(static_cast<std::uint16_t>(control[kCtlPtsOutCount]), kPtsOutPoints);
  reply.int_out_count = static_cast<std::int16_t>(words);
  reply.pts_out_count = static_cast<std::int16_t>(points);
  std::copy_n(int_out.begin(), words, reply.int_out);
  std::copy_n(pts_out.begin(), 2 * points, reply.pts_out);
}

int call_line(DriverParts* driver, const char* line, psdrv_reply* reply, char* message,
              std::size_t message_size) {
  if (line == nullptr) return failed(kCallLine, "the line is NULL; no call is made");
  if (driver == nullptr) return no_driver(kCallLine);
  if (const std::optional<std::string> fault = script::read_script_line(line, line_call)) {
    copy_text(*fault, message, message_size);
    return 1;
  }
  script::fill_call_arrays(line_call, driver->handles.handle_for(line_call), line_arrays);
  std::array<std::int16_t, kIntOutWords> int_out{};
  std::array<std::int16_t, 2 * kPtsOutPoints> pts_out{};
  const ParamBlock block{line_arrays.control.data(), line_arrays.int_in.data(),
                         line_arrays.pts_in.data(), int_out.data(), pts_out.data()};
  const std::int16_t result = make_call(*driver, kCallLine, block);
  if (reply != nullptr) fill_reply(result, line_arrays.control, int_out, pts_out, *reply);
  return 0;
}

}  // namespace
}  // namespace psdrv::api

using namespace psdrv;
using namespace psdrv::api;

extern "C" {

int psdrv_call_line(const char* line, psdrv_reply* reply, char* message,
                    size_t message_size) noexcept {
  if (reply != nullptr) *reply = psdrv_reply{};
  copy_text({}, message, message_size);
  const int outcome = run_entered(kCallLine, [&](DriverParts* driver) {
    return call_line(driver, line, reply, message, message_size);
  });
  // The reason of a call not made, as it went to standard error.
  if (outcome == -1) psdrv_last_message(message, message_size);
  return outcome;
}

int psdrv_check_line(const char* line, char* message, size_t message_size) noexcept {
  copy_text({}, message, message_size);
  constexpr char kCheckLine[] = "psdrv_check_line";
  int outcome = -1;
  if (line == nullptr) {
    failed(kCheckLine, "the line is NULL");
  } else {
    try {
      script::ScriptCall call;
      const std::optional<std::string> fault = script::read_script_line(line, call);
      if (fault) copy_text(*fault, message, message_size);
      outcome = fault ? 1 : 0;
    } catch (...) {
      failed(kCheckLine, "the line cannot be checked: out of memory");
    }
  }
  if (outcome == -1) psdrv_last_message(message, message_size);
  return outcome;
}

// The names are views of the table's string literals, so each is followed
// by its NUL.
const char* psdrv_call_name(int index) noexcept {
  const auto names = script::call_names();
  if (index < 0 || static_cast<std::size_t>(index) >= names.size()) return nullptr;
  return names[static_cast<std::size_t>(index)].name.data();
}

const char* psdrv_nearest_call_name(const char* name) noexcept {
  if (name == nullptr) return nullptr;
  try {
    const script::CallName* nearest = script::nearest_call_name(name);
    return nearest != nullptr ? nearest->name.data() : nullptr;
  } catch (...) {
    return nullptr;
  }
}

}  // extern "C"
