// Fields of the font table.
#pragma once

#include <cstdint>

#include "core/limits.h"

namespace psdrv {

// Bits of FontRecord::flags.
inline constexpr std::uint8_t kFontStyleMask = 0x07;     // 1 bold, 2 light, 4 italic
inline constexpr std::uint8_t kFontDownloaded = 0x10;    // outline sent on this page
inline constexpr std::uint8_t kFontEncoded = 0x20;       // re-encoded on this page
inline constexpr std::uint8_t kFontDownloadable = 0x40;  // outline file found at definition
inline constexpr std::uint8_t kFontOwnEncoding = 0x80;   // never re-encoded

struct FontRecord {
  std::int16_t face = 0;        // the host's font id
  std::uint8_t flags = 0;       // style and state bits above
  std::uint16_t file_name = 0;  // pool offset of the outline base name, if downloadable
  std::uint16_t ps_name = 0;    // pool offset of the PostScript name
};

enum FontFileKind : std::int16_t {
  kFontFileNone = 0,
  kFontFilePfb = 1,
  kFontFilePfa = 2,
};

struct FontTableState {
  FontRecord fonts[kMaxFonts]{};                // in definition order = printer font array
  std::int16_t font_count = 0;
  char font_names[kFontNamePoolSize]{};         // NUL-terminated names, appended
  std::int16_t font_names_used = 0;
  char font_dir[kFontDirSize]{};                // drive and path ending in a backslash
  char font_path[kFontPathSize]{};              // the last outline file looked for
  std::int16_t font_file_kind = kFontFileNone;  // what the last look-up found
};

}  // namespace psdrv
