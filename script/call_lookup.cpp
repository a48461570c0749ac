#include "call_lookup.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <span>

namespace psdrv::script {
namespace {

// Four times as many slots as there are names at least, so that a name
// that is none mostly meets an empty slot at once.
constexpr std::size_t kSlots = 512;

// The first eight bytes of a name (fewer, 0 behind them, for a shorter
// one), which with its length pick its slot and tell most names apart.
std::uint64_t head_of(const char* name, std::size_t n) {
  std::uint64_t head = 0;
  std::memcpy(&head, name, n < 8 ? n : 8);
  return head;
}

std::size_t slot_of(std::uint64_t head, std::size_t n) {
  return static_cast<std::size_t>(((head ^ n) * 0x9E3779B97F4A7C15u) >> 55) % kSlots;
}

struct Slot {
  const CallName* entry = nullptr;  // null: an empty slot
  std::uint64_t head = 0;
};

// What the opcodes below kOpcodes say of their strings.
constexpr std::size_t kOpcodes = 256;
enum class TextOpcode : std::uint8_t {
  kNever,     // no call of the opcode has text strings
  kAlways,    // the opcode itself is a text call, whatever its sub-function
  kSomeSubs,  // some sub-functions are: look at the text calls
};
constexpr std::size_t kMostTextCalls = 16;

struct Tables {
  std::array<Slot, kSlots> slots{};
  std::array<TextOpcode, kOpcodes> text_opcodes{};
  std::array<const CallName*, kMostTextCalls> text_calls{};
  std::size_t text_call_count = 0;
  bool complete = true;  // false: the lists' own look-ups answer

  Tables() {
    const std::span<const CallName> names = call_names();
    if (names.size() * 4 > kSlots) complete = false;
    for (std::size_t i = 0; i < names.size() && complete; ++i) {
      const CallName& entry = names[i];
      if (entry.name.empty()) {
        complete = false;
        break;
      }
      const std::uint64_t head = head_of(entry.name.data(), entry.name.size());
      std::size_t slot = slot_of(head, entry.name.size());
      while (slots[slot].entry != nullptr) slot = (slot + 1) % kSlots;
      slots[slot] = {&entry, head};
      if (!entry.text_strings) continue;
      const auto opcode = static_cast<std::size_t>(static_cast<std::uint16_t>(entry.opcode));
      if (opcode >= kOpcodes || text_call_count == kMostTextCalls) {
        complete = false;
        break;
      }
      if (!entry.has_sub_function) {
        text_opcodes[opcode] = TextOpcode::kAlways;
      } else if (text_opcodes[opcode] == TextOpcode::kNever) {
        text_opcodes[opcode] = TextOpcode::kSomeSubs;
      }
      text_calls[text_call_count++] = &entry;
    }
  }
};

// Made when the program starts. Until then (a look-up from another
// file's start-up code) it is all zero, incomplete, and the lists answer.
const Tables kTables;

const Tables& tables() { return kTables; }

// Whether two names of the same size n, more than eight bytes, whose first
// eight bytes agree, agree in the rest: eight bytes at a time, the last
// eight of each name at the end, as names are short and a call of memcmp
// costs more than they do.
bool same_rest(const char* a, const char* b, std::size_t n) {
  const auto eight = [](const char* at) {
    std::uint64_t bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    return bytes;
  };
  for (std::size_t i = 8; i + 8 < n; i += 8) {
    if (eight(a + i) != eight(b + i)) return false;
  }
  return eight(a + n - 8) == eight(b + n - 8);
}

}  // namespace

const CallName* look_up_call_name(std::string_view name) {
  const Tables& t = tables();
  if (!t.complete) return find_call_name(name);
  const std::size_t n = name.size();
  if (n == 0) return nullptr;
  const std::uint64_t head = head_of(name.data(), n);
  for (std::size_t slot = slot_of(head, n); t.slots[slot].entry != nullptr; slot = (slot + 1) % kSlots) {
    const CallName& entry = *t.slots[slot].entry;
    if (t.slots[slot].head == head && entry.name.size() == n &&
        (n <= 8 || same_rest(entry.name.data(), name.data(), n))) {
      return &entry;
    }
  }
  return nullptr;
}

bool is_text_call(std::int16_t opcode, std::int16_t sub_function) {
  const Tables& t = tables();
  if (!t.complete) return strings_are_text(opcode, sub_function);
  const auto index = static_cast<std::size_t>(static_cast<std::uint16_t>(opcode));
  if (index >= kOpcodes) return false;
  switch (t.text_opcodes[index]) {
    case TextOpcode::kNever: return false;
    case TextOpcode::kAlways: return true;
    case TextOpcode::kSomeSubs: break;
  }
  for (std::size_t i = 0; i < t.text_call_count; ++i) {
    const CallName& entry = *t.text_calls[i];
    if (entry.opcode == opcode && entry.sub_function == sub_function) return true;
  }
  return false;
}

}  // namespace psdrv::script
