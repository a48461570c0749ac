// The string body of a text. Codes are bytes: a word outside 0..255 is
// taken by its low byte. The printer sees the same string whether a byte
// is written as itself or as an octal escape, so the escapes are chosen for
// safety on the way: nothing but printable ASCII leaves the driver inside a
// string. Control codes in particular are escaped, since a printer line
// acts on some of them (04h ends the job on a serial or parallel printer),
// and a line feed written as itself would leave as CR LF.
#include "text/escape_text.h"

#include <algorithm>

#include "core/driver_state.h"
#include "core/limits.h"

namespace psdrv {
namespace {

char octal_digit(int value) { return static_cast<char>('0' + value); }

}  // namespace

char* append_octal_escape(char* out, int value) {
  *out++ = '\\';
  *out++ = octal_digit((value / 64) % 4);
  *out++ = octal_digit((value / 8) % 8);
  *out++ = octal_digit(value % 8);
  return out;
}

char* escape_text(int count, const std::int16_t* codes, char* out, std::size_t out_size) {
  if (out_size == 0) return out;
  char* const last = out + out_size - 1;  // room for the NUL
  const bool reencoded = state.sent_mpf != 0;
  // The codes that surely fit, four bytes each at most, need no look at
  // the room. They go in runs of plain characters, eight at a time, and
  // the code that ends a run on its own.
  const auto sure = static_cast<int>(std::min<std::size_t>(out_size - 1, 4 * kMaxIntIn) / 4);
  const int groups_end = std::min(count, sure);
  int i = 0;
  while (i < count) {
    if (i + kPlainGroup <= groups_end) {
      const int run = append_plain_run(out, codes + i);
      i += run;
      if (run == kPlainGroup) continue;
    }
    const auto code = static_cast<std::uint8_t>(static_cast<std::uint16_t>(codes[i]) & 0xFFu);
    if (code == 0 || (i >= sure && last - out < 4)) {
      *out = '\0';
      return out;
    }
    out = append_escaped_code(out, code, reencoded);
    ++i;
  }
  *out = '\0';
  return out;
}

}  // namespace psdrv
