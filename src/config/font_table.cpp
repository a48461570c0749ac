// The font table.
//
// Every font the driver can name is one record of state.fonts: a face number
// and style bound to a PostScript name and, when an outline file was found,
// to that file's base name. Both names live in one pool, state.font_names,
// as NUL-terminated strings appended one after another; a record holds their
// offsets. The pool is only emptied when the table is set back to the
// built-in fonts at open workstation, so a replaced record's old strings stay
// where they were.
//
// Records come from three places and all go through define_font: escape 26
// from the host, font lines of the configuration file, and the font
// information files (*.pfi) of the font directory. The two readers build the
// same request the host sends with escape 26 (see font_request.h). Whether a
// font can be downloaded is decided once, when it is defined, by looking for
// its outline file in the font directory of that moment.
#include "config/font_table.h"

#include <cstring>

#include "config/file_services.h"
#include "core/driver_state.h"

namespace psdrv {
namespace {

struct BuiltinFont {
  std::int16_t face;
  std::uint8_t flags;
  const char* name;
};

// The resident fonts of every PostScript printer, in the order the printer's
// font array lists them.
constexpr BuiltinFont kBuiltinFontTable[] = {
    {1, 0, "Courier"},
    {1, 1, "Courier-Bold"},
    {1, 4, "Courier-Oblique"},
    {1, 5, "Courier-BoldOblique"},
    {2, 0, "Helvetica"},
    {2, 1, "Helvetica-Bold"},
    {2, 4, "Helvetica-Oblique"},
    {2, 5, "Helvetica-BoldOblique"},
    {14, 0, "Times-Roman"},
    {14, 1, "Times-Bold"},
    {14, 4, "Times-Italic"},
    {14, 5, "Times-BoldItalic"},
    {128, kFontOwnEncoding, "Symbol"},
};
static_assert(sizeof kBuiltinFontTable / sizeof kBuiltinFontTable[0] == kBuiltinFonts);

// Word 47 separates the PostScript name from the outline file's base name.
constexpr std::int16_t kRequestSlash = 47;
// Words 0 to 4 of a request are its header; the name starts at word 5.
constexpr std::size_t kRequestNameStart = 5;
// Bit 7 of int_in[0]: the font is resident, whatever file it names.
constexpr std::int16_t kRequestResident = 128;
// Bits of the style word that are the driver's own record state: a request
// cannot claim that its font was sent or re-encoded on this page, nor that an
// outline file was found.
constexpr std::uint8_t kFontStateBits = kFontDownloaded | kFontEncoded | kFontDownloadable;

char low_byte(std::int16_t word) {
  return static_cast<char>(static_cast<std::uint16_t>(word) & 0xFFu);
}

// Appends count bytes and a NUL to the pool; the caller has checked the room.
// Returns the offset of the string.
std::uint16_t pool_append(const char* text, std::size_t count) {
  const std::size_t at = static_cast<std::size_t>(state.font_names_used);
  std::memcpy(state.font_names + at, text, count);
  state.font_names[at + count] = '\0';
  state.font_names_used = static_cast<std::int16_t>(at + count + 1);
  return static_cast<std::uint16_t>(at);
}

// Appends the low bytes of request words [first, last) and a NUL.
std::uint16_t pool_append_words(std::size_t first, std::size_t last) {
  const std::size_t at = static_cast<std::size_t>(state.font_names_used);
  char* out = state.font_names + at;
  for (std::size_t i = first; i < last; ++i) *out++ = low_byte(state.int_in[i]);
  *out = '\0';
  state.font_names_used = static_cast<std::int16_t>(at + (last - first) + 1);
  return static_cast<std::uint16_t>(at);
}

// The record with this face and whole style word, or font_count when none.
std::size_t find_record(std::int16_t face, std::int16_t style) {
  const std::size_t count = static_cast<std::size_t>(state.font_count);
  for (std::size_t i = 0; i < count; ++i) {
    const FontRecord& record = state.fonts[i];
    if (record.face == face && (record.flags & kFontStyleMask) == style) return i;
  }
  return count;
}

// Builds font_dir + base + extension in font_path and searches for it. A path
// that does not fit leaves font_path empty and finds nothing.
std::int16_t find_with_extension(const char* base, const char* extension) {
  state.font_path[0] = '\0';
  if (!str_append(state.font_path, kFontPathSize, state.font_dir) ||
      !str_append(state.font_path, kFontPathSize, base) ||
      !str_append(state.font_path, kFontPathSize, extension)) {
    return 0;
  }
  return find_first(state.font_path);
}

}  // namespace

void install_builtin_fonts() {
  for (FontRecord& record : state.fonts) record = FontRecord{};
  state.font_names_used = 0;
  std::size_t index = 0;
  for (const BuiltinFont& builtin : kBuiltinFontTable) {
    FontRecord& record = state.fonts[index++];
    record.face = builtin.face;
    record.flags = builtin.flags;
    record.ps_name = pool_append(builtin.name, std::strlen(builtin.name));
  }
  state.font_count = static_cast<std::int16_t>(kBuiltinFonts);
}

void define_font() {
  const std::int16_t* words = state.int_in;
  std::size_t count = static_cast<std::uint16_t>(state.control[kCtlIntInCount]);
  if (count > kMaxIntIn) count = kMaxIntIn;
  if (count <= kRequestNameStart) return;

  const std::size_t index = find_record(words[1], words[3]);
  const bool is_new = index == static_cast<std::size_t>(state.font_count);
  if (is_new && index >= kMaxFonts) return;

  // The name runs to a word 0, a slash or the end of the request; the file
  // base name follows the first slash, wherever it stands, to the end.
  std::size_t name_end = kRequestNameStart;
  while (name_end < count && words[name_end] != 0 && words[name_end] != kRequestSlash) ++name_end;
  for (std::size_t i = kRequestNameStart; i < name_end; ++i) {
    if (!is_font_name_char(static_cast<std::uint8_t>(low_byte(words[i])))) return;
  }
  std::size_t slash = kRequestNameStart;
  while (slash < count && words[slash] != kRequestSlash) ++slash;
  const bool names_file = slash < count;

  // Both strings must fit before anything changes.
  std::size_t needed = (name_end - kRequestNameStart) + 1;
  if (names_file) needed += (count - slash - 1) + 1;
  if (static_cast<std::size_t>(state.font_names_used) + needed > kFontNamePoolSize) return;

  FontRecord& record = state.fonts[index];
  record.ps_name = pool_append_words(kRequestNameStart, name_end);
  std::uint16_t file_name = 0;
  bool downloadable = false;
  if (names_file) {
    file_name = pool_append_words(slash + 1, count);
    downloadable = find_font_file(font_pool_string(file_name)) != 0;
  }

  record.face = words[1];
  record.flags = static_cast<std::uint8_t>(static_cast<std::uint8_t>(low_byte(words[3])) & ~kFontStateBits);
  if (words[4] == 1) record.flags |= kFontOwnEncoding;

  if ((words[0] & kRequestResident) != 0 || !downloadable) {
    record.file_name = 0;
  } else {
    record.file_name = file_name;
    record.flags |= kFontDownloadable;
  }

  if (is_new) ++state.font_count;
}

std::int16_t find_font_file(const char* base) {
  if (find_with_extension(base, ".PFB") != 0) {
    state.font_file_kind = kFontFilePfb;
    return 1;
  }
  state.font_file_kind = kFontFilePfa;
  return find_with_extension(base, ".PFA");
}

bool is_font_name_char(std::uint8_t c) {
  return c > ' ' && c != 0x7F && std::strchr("()<>[]{}/%", c) == nullptr;
}

const char* font_pool_string(std::uint16_t offset) {
  return offset < kFontNamePoolSize ? state.font_names + offset : "";
}

}  // namespace psdrv
