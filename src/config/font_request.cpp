/*
 * Turns a FontRequest into the word layout that define_font takes from the shared state: header
 * words, name, optional slash and file, then a closing 0. All checks run before the first write,
 * so a refused request leaves int_in and control as they were.
 */
#include "config/font_request.h"

#include "config/font_table.h"
#include "core/driver_state.h"

namespace psdrv {
namespace {

constexpr std::size_t kNameStart = 5;
constexpr std::int16_t kSlashWord = 47;
constexpr std::int16_t kResidentWord = 128;

std::size_t copy_bytes(const std::uint8_t* bytes, std::size_t length, std::size_t at) {
  for (std::size_t i = 0; i < length; ++i) state.int_in[at++] = static_cast<std::int16_t>(bytes[i]);
  return at;
}

}  // namespace

bool submit_font_request(const FontRequest& request) {
  // Header, name, the slash and file when named, and the closing word 0.
  const std::size_t file_words = request.names_file ? 1 + request.file_length : 0;
  // Each length is bounded on its own first so that the sum cannot wrap. A 10-byte name with an
  // 8-byte file needs 5 + 10 + 9 + 1 = 25 words.
  if (request.name_length > kMaxIntIn || request.file_length > kMaxIntIn ||
      kNameStart + request.name_length + file_words + 1 > kMaxIntIn) {
    return false;
  }
  // A slash would end the name in the request and define another font.
  for (std::size_t i = 0; i < request.name_length; ++i) {
    if (!is_font_name_char(request.name[i])) return false;
  }

  std::size_t at = copy_bytes(request.name, request.name_length, kNameStart);
  if (request.names_file) {
    state.int_in[at++] = kSlashWord;
    at = copy_bytes(request.file, request.file_length, at);
  }
  state.int_in[at] = 0;

  state.int_in[0] = request.resident ? kResidentWord : 0;
  state.int_in[1] = request.face;
  state.int_in[3] = request.style;
  state.int_in[4] = request.encode;
  state.control[kCtlIntInCount] =
      static_cast<std::int16_t>(request.name_length + request.file_length + 6);
  define_font();
  // True means only that the request was handed to define_font, not that a font was defined.
  return true;
}

}  // namespace psdrv
