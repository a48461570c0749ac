// The input of the call-stream fuzz target (driver_calls_fuzz.cpp), and its
// writer, which turns call scripts into seeds (make_seeds.cpp). Both sides
// live here so that they cannot drift apart.
//
// An input is a header of device faults, then calls, each:
//
//   kind    1 byte   index into kCallKinds (taken modulo its size); 255: a
//                    raw opcode word and sub-function word follow
//   flags   1 byte   bits 0-2 how control[3] is made, bits 3-5 control[1]
//                    (CountMode); bit 6: the call hands over a driver
//                    directory (AX = 0), bit 7: one without the driver files
//   name    1 byte   for calls that name a file only: which of the target's
//                    names (an output, an image, a drawing) goes in
//   words   1 byte n, then n words of int_in (little-endian)
//   points  1 byte m, then m points (x, y words)
//   counts  a word for each count whose mode is kGiven
//
// The arrays behind the counts are always as long as the driver may read
// (128 words, 2048 points); words and points beyond those listed repeat the
// listed ones, so that a short input can still make a long polyline. An
// input that ends in the middle of a call makes that call with zeros.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace psdrv::fuzz {

struct CallKind {
  std::int16_t opcode;
  std::int16_t sub_function;
};

// Every opcode of both tables, every escape and every primitive, and the
// numbers just beside each table.
inline constexpr auto kCallKinds = [] {
  std::array<CallKind, 120> kinds{};
  std::size_t n = 0;
  for (int op = 1; op <= 39; ++op) kinds[n++] = {static_cast<std::int16_t>(op), 0};
  for (int op = 100; op <= 139; ++op) kinds[n++] = {static_cast<std::int16_t>(op), 0};
  for (int op : {0, -1, 40, 99, 140, 32767}) kinds[n++] = {static_cast<std::int16_t>(op), 0};
  for (int esc = 20; esc <= 32; ++esc) kinds[n++] = {5, static_cast<std::int16_t>(esc)};
  for (int esc : {18500, 18501, 12374, 19, 33, 18502}) kinds[n++] = {5, static_cast<std::int16_t>(esc)};
  for (int prim = 0; prim <= 14; ++prim) kinds[n++] = {11, static_cast<std::int16_t>(prim)};
  kinds[n++] = {11, -1};
  return kinds;
}();

inline constexpr std::uint8_t kRawKind = 255;
inline constexpr std::uint8_t kAxZeroFlag = 0x40;
inline constexpr std::uint8_t kOtherDirectoryFlag = 0x80;

enum class CountMode : std::uint8_t {
  kListed = 0,        // what the call lists (for a file name: up to its closing 0)
  kZero = 1,
  kOne = 2,
  kLimit = 3,         // 128 words, 2048 points
  kBeyondLimit = 4,   // one more
  kAllBits = 5,       // 0xFFFF: 65535 unsigned, -1 signed
  kHalfListed = 6,    // half of what is listed: a name cut short
  kGiven = 7,         // a word follows the lists
};

// Where a call that names a file has the name in int_in, or -1. The open
// names its output only for port type 0 (the low byte of int_in[11]).
inline int name_word(std::int16_t opcode, std::int16_t sub_function, const std::int16_t* int_in) {
  if (opcode == 1) return (int_in[11] & 0xFF) == 0 ? 12 : -1;
  if (opcode == 5 && sub_function == 23) return 5;
  if (opcode == 5 && sub_function == 30) return 3;
  return -1;
}

// The bytes of an input, taken from the front.
class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return size_ == 0; }
  std::uint8_t byte() {
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
  }
  std::int16_t word() {
    const std::uint8_t low = byte();
    const std::uint8_t high = byte();
    return static_cast<std::int16_t>(low | high << 8);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// One decoded call: its control words and arrays, and the name to put in.
struct DecodedCall {
  std::int16_t control[12] = {};
  std::int16_t int_in[128] = {};
  std::int16_t pts_in[4096] = {};
  bool hands_directory = false;
  bool other_directory = false;  // the block handed over is not the driver's
  std::uint8_t int_count_mode = 0;
  int name_at = -1;           // the int_in word where the name goes, or -1
  std::uint8_t name_choice = 0;
};

// Reads the next call. The name, when the call has one, is left to the
// caller (put_name), which knows the target's files.
inline void read_call(InputReader& in, DecodedCall& call) {
  call = DecodedCall{};
  const std::uint8_t kind = in.byte();
  const std::uint8_t flags = in.byte();
  if (kind == kRawKind) {
    call.control[0] = in.word();
    call.control[5] = in.word();
  } else {
    const CallKind& k = kCallKinds[kind % kCallKinds.size()];
    call.control[0] = k.opcode;
    call.control[5] = k.sub_function;
  }
  call.hands_directory = (flags & kAxZeroFlag) != 0;
  call.other_directory = (flags & kOtherDirectoryFlag) != 0;
  call.int_count_mode = flags & 7;
  // The name choice comes before the lists, so where the name goes must
  // not depend on them but for the open's port type, read below.
  const bool may_name = call.control[0] == 1 || (call.control[0] == 5 && (call.control[5] == 23 || call.control[5] == 30));
  if (may_name) call.name_choice = in.byte();

  const std::size_t words = in.byte() % 129;
  for (std::size_t i = 0; i < words; ++i) call.int_in[i] = in.word();
  const std::size_t points = in.byte();
  for (std::size_t i = 0; i < 2 * points; ++i) call.pts_in[i] = in.word();
  // What is not listed repeats what is.
  if (words > 0) {
    for (std::size_t i = words; i < 128; ++i) call.int_in[i] = call.int_in[i % words];
  }
  if (points > 0) {
    for (std::size_t i = 2 * points; i < 4096; ++i) call.pts_in[i] = call.pts_in[i % (2 * points)];
  }

  call.name_at = may_name ? name_word(call.control[0], call.control[5], call.int_in) : -1;
  auto count = [&in](CountMode mode, std::size_t listed, std::size_t limit) -> std::int16_t {
    switch (mode) {
      case CountMode::kListed: return static_cast<std::int16_t>(listed);
      case CountMode::kZero: return 0;
      case CountMode::kOne: return 1;
      case CountMode::kLimit: return static_cast<std::int16_t>(limit);
      case CountMode::kBeyondLimit: return static_cast<std::int16_t>(limit + 1);
      case CountMode::kAllBits: return -1;
      case CountMode::kHalfListed: return static_cast<std::int16_t>(listed / 2);
      case CountMode::kGiven: break;
    }
    return in.word();
  };
  // A named call's listed words run to the end of its name; the caller
  // knows its length and corrects control[3] when the mode is kListed.
  call.control[3] = count(static_cast<CountMode>(flags & 7), words, 128);
  call.control[1] = count(static_cast<CountMode>((flags >> 3) & 7), points, 2048);
}

// Puts a name (NUL-terminated) into the call from its name word on, with a
// closing word 0, and makes control[3] cover it where the count is the
// listed one.
inline void put_name(DecodedCall& call, const char* name) {
  if (call.name_at < 0) return;
  std::size_t at = static_cast<std::size_t>(call.name_at);
  for (const char* c = name; *c != '\0' && at < 127; ++c) call.int_in[at++] = static_cast<std::uint8_t>(*c);
  call.int_in[at] = 0;
  const auto mode = static_cast<CountMode>(call.int_count_mode);
  if (mode == CountMode::kListed) call.control[3] = static_cast<std::int16_t>(at + 1);
  if (mode == CountMode::kHalfListed) call.control[3] = static_cast<std::int16_t>((at + 1) / 2);
}

// --- The writer, for seeds ---

inline void put_byte(std::vector<std::uint8_t>& out, std::uint8_t b) { out.push_back(b); }
inline void put_word(std::vector<std::uint8_t>& out, std::int16_t w) {
  const auto u = static_cast<std::uint16_t>(w);
  out.push_back(static_cast<std::uint8_t>(u & 0xFF));
  out.push_back(static_cast<std::uint8_t>(u >> 8));
}

// Appends one call. int_count and pts_count are the counts the call makes
// (control[3] and control[1]); they are written as given words where the
// listed arrays do not say them.
inline void write_call(std::vector<std::uint8_t>& out, std::int16_t opcode, std::int16_t sub_function,
                       const std::vector<std::int16_t>& int_in, const std::vector<std::int16_t>& pts_in,
                       std::int16_t int_count, std::int16_t pts_count, std::uint8_t name_choice = 0) {
  std::uint8_t kind = kRawKind;
  for (std::size_t i = 0; i < kCallKinds.size(); ++i) {
    const bool escape_or_primitive = opcode == 5 || opcode == 11;
    if (kCallKinds[i].opcode == opcode && (!escape_or_primitive || kCallKinds[i].sub_function == sub_function)) {
      kind = static_cast<std::uint8_t>(i);
      break;
    }
  }
  std::int16_t int_words[128] = {};
  const std::size_t words = std::min<std::size_t>(int_in.size(), 128);
  if (words > 0) std::memcpy(int_words, int_in.data(), words * sizeof(std::int16_t));
  const int named_at = name_word(opcode, sub_function, int_words);
  // A named call lists the words before its name; the reader puts the name.
  const std::size_t listed_words = named_at >= 0 ? std::min<std::size_t>(words, static_cast<std::size_t>(named_at)) : words;
  const std::size_t listed_points = std::min<std::size_t>(pts_in.size() / 2, 255);
  const bool int_listed = named_at >= 0 || static_cast<std::size_t>(int_count) == listed_words;
  const bool pts_listed = static_cast<std::size_t>(pts_count) == listed_points;
  const std::uint8_t flags = static_cast<std::uint8_t>(
      (int_listed ? 0 : 7) | (pts_listed ? 0 : 7 << 3));

  put_byte(out, kind);
  put_byte(out, flags);
  if (kind == kRawKind) {
    put_word(out, opcode);
    put_word(out, sub_function);
  }
  const bool may_name = opcode == 1 || (opcode == 5 && (sub_function == 23 || sub_function == 30));
  if (may_name) put_byte(out, name_choice);
  put_byte(out, static_cast<std::uint8_t>(listed_words));
  for (std::size_t i = 0; i < listed_words; ++i) put_word(out, int_words[i]);
  put_byte(out, static_cast<std::uint8_t>(listed_points));
  for (std::size_t i = 0; i < 2 * listed_points; ++i) put_word(out, pts_in[i]);
  if (!int_listed) put_word(out, int_count);
  if (!pts_listed) put_word(out, pts_count);
}

}  // namespace psdrv::fuzz
