#include "call_lookup.h"

#include <array>
#include <cstddef>
#include <span>

namespace psdrv::script {
namespace {

// Twice as many slots as there are names at least, so that probes are short.
constexpr std::size_t kSlots = 512;
constexpr std::uint16_t kEmpty = 0xFFFF;

// Cheap and enough to spread the names: their length and three letters.
std::size_t slot_of(std::string_view name) {
  const std::size_t n = name.size();
  if (n == 0) return 0;
  const auto at = [name](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(name[i])); };
  return (n * 131 + at(0) * 31 + at(n / 2) * 7 + at(n - 1) * 3 + at(n * 3 / 4)) % kSlots;
}

// The opcodes below kOpcodes whose calls may have text strings, and the
// entries that say which.
constexpr std::size_t kOpcodes = 256;
constexpr std::size_t kMostTextCalls = 16;

struct Tables {
  std::array<std::uint16_t, kSlots> slots{};
  std::array<bool, kOpcodes> text_opcode{};
  std::array<const CallName*, kMostTextCalls> text_calls{};
  std::size_t text_call_count = 0;
  bool complete = true;  // false: fall back to the lists' own look-ups

  Tables() {
    slots.fill(kEmpty);
    const std::span<const CallName> names = call_names();
    if (names.size() * 2 > kSlots) complete = false;
    for (std::size_t i = 0; i < names.size() && complete; ++i) {
      std::size_t slot = slot_of(names[i].name);
      while (slots[slot] != kEmpty) slot = (slot + 1) % kSlots;
      slots[slot] = static_cast<std::uint16_t>(i);
      if (!names[i].text_strings) continue;
      const auto opcode = static_cast<std::size_t>(static_cast<std::uint16_t>(names[i].opcode));
      if (opcode >= kOpcodes || text_call_count == kMostTextCalls) {
        complete = false;
        break;
      }
      text_opcode[opcode] = true;
      text_calls[text_call_count++] = &names[i];
    }
  }
};

const Tables& tables() {
  static const Tables made;
  return made;
}

}  // namespace

const CallName* look_up_call_name(std::string_view name) {
  const Tables& t = tables();
  if (!t.complete) return find_call_name(name);
  const std::span<const CallName> names = call_names();
  for (std::size_t slot = slot_of(name); t.slots[slot] != kEmpty; slot = (slot + 1) % kSlots) {
    const CallName& entry = names[t.slots[slot]];
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

bool is_text_call(std::int16_t opcode, std::int16_t sub_function) {
  const Tables& t = tables();
  if (!t.complete) return strings_are_text(opcode, sub_function);
  const auto index = static_cast<std::size_t>(static_cast<std::uint16_t>(opcode));
  if (index >= kOpcodes || !t.text_opcode[index]) return false;
  for (std::size_t i = 0; i < t.text_call_count; ++i) {
    const CallName& entry = *t.text_calls[i];
    if (entry.opcode == opcode && (!entry.has_sub_function || entry.sub_function == sub_function)) {
      return true;
    }
  }
  return false;
}

}  // namespace psdrv::script
