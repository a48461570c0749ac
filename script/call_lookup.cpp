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

// Cheap and enough to spread the names: their length and four letters.
std::size_t slot_of(const char* name, std::size_t n) {
  const auto at = [name](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(name[i])); };
  return (n * 131 + at(0) * 31 + at(n / 2) * 7 + at(n - 1) * 3 + at(n * 3 / 4)) % kSlots;
}

// What the opcodes below kOpcodes say of their strings.
constexpr std::size_t kOpcodes = 256;
enum class TextOpcode : std::uint8_t {
  kNever,     // no call of the opcode has text strings
  kAlways,    // the opcode itself is a text call, whatever its sub-function
  kSomeSubs,  // some sub-functions are: look at the text calls
};
constexpr std::size_t kMostTextCalls = 16;

struct Tables {
  std::array<const CallName*, kSlots> slots{};  // null: an empty slot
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
      std::size_t slot = slot_of(entry.name.data(), entry.name.size());
      while (slots[slot] != nullptr) slot = (slot + 1) % kSlots;
      slots[slot] = &entry;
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

// Whether a and b, of the same size n, hold the same bytes: eight at a
// time, as names are short and a call of memcmp costs more than they do.
bool same_bytes(const char* a, const char* b, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return false;
  }
  for (; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

const CallName* look_up_call_name(std::string_view name) {
  const Tables& t = tables();
  if (!t.complete) return find_call_name(name);
  if (name.empty()) return nullptr;
  for (std::size_t slot = slot_of(name.data(), name.size()); t.slots[slot] != nullptr;
       slot = (slot + 1) % kSlots) {
    const CallName& entry = *t.slots[slot];
    if (entry.name.size() == name.size() && same_bytes(entry.name.data(), name.data(), name.size())) {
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
