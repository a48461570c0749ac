// Handlers take no arguments and return nothing: they work on the copied
// call arrays and on DriverState.
#pragma once

#include <array>
#include <cstddef>

namespace psdrv {

using Handler = void (*)();

// Accepted, nothing written, nothing returned.
void handle_noop();

// A table of handlers for the numbers First..Last (opcodes, escapes or
// primitives). Every entry starts as handle_noop, and a number outside the
// range looks up handle_noop too, so callers need no range check of their own.
template <int First, int Last>
class HandlerTable {
 public:
  static_assert(First <= Last);
  static constexpr std::size_t kSize = static_cast<std::size_t>(Last - First + 1);

  constexpr HandlerTable() { entries_.fill(handle_noop); }

  constexpr void set(int number, Handler handler) { entries_[index(number)] = handler; }

  static constexpr bool holds(int number) { return number >= First && number <= Last; }

  constexpr Handler at(int number) const { return holds(number) ? entries_[index(number)] : handle_noop; }

 private:
  static constexpr std::size_t index(int number) { return static_cast<std::size_t>(number - First); }

  std::array<Handler, kSize> entries_{};
};

}  // namespace psdrv
