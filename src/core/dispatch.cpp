// The two opcode tables and the dispatcher. Every opcode of both ranges has
// an entry; those without a handler of their own run handle_noop.
#include "core/dispatch.h"

#include <array>

#include "core/driver_state.h"
#include "core/escape_dispatch.h"
#include "core/limits.h"
#include "document/document_prolog.h"

namespace psdrv {
namespace {

constexpr auto kLowTable = [] {
  std::array<Handler, kLowOpcodeLast - kLowOpcodeFirst + 1> table{};
  table.fill(handle_noop);
  auto set = [&table](int opcode, Handler handler) {
    table[static_cast<std::size_t>(opcode - kLowOpcodeFirst)] = handler;
  };
  set(5, escape_dispatch);
  return table;
}();
static_assert(kLowTable.size() == 39);

constexpr auto kHighTable = [] {
  std::array<Handler, kHighOpcodeLast - kHighOpcodeFirst + 1> table{};
  table.fill(handle_noop);
  return table;
}();
static_assert(kHighTable.size() == 40);

constexpr std::int16_t kOpcodeEscape = 5;
constexpr std::int16_t kOpcodeLoadFonts = 119;

}  // namespace

void handle_noop() {}

bool is_prolog_exempt(std::int16_t opcode, std::int16_t sub_function) {
  if (opcode == kOpcodeLoadFonts) return true;
  if (opcode != kOpcodeEscape) return false;
  switch (sub_function) {
    case kEscDefineFont:
    case kEscOrientation:
    case kEscCopies:
    case kEscInitOption:
    case kEscInitFactor:
    case kEscNoPrologMarker:
      return true;
    default:
      return false;
  }
}

Handler opcode_handler(std::int16_t opcode) {
  if (opcode >= kLowOpcodeFirst && opcode <= kLowOpcodeLast) {
    return kLowTable[static_cast<std::size_t>(opcode - kLowOpcodeFirst)];
  }
  if (opcode >= kHighOpcodeFirst && opcode <= kHighOpcodeLast) {
    return kHighTable[static_cast<std::size_t>(opcode - kHighOpcodeFirst)];
  }
  return handle_noop;
}

void dispatch_call() {
  const std::int16_t opcode = state.control[kCtlOpcode];
  if (state.prolog_pending != 0 && !is_prolog_exempt(opcode, state.control[kCtlSubFunction])) {
    write_document_prolog();
    state.prolog_pending = 0;
  }
  opcode_handler(opcode)();
}

}  // namespace psdrv
