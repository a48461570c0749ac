/*
 * Makes the driver build its font table by opening a workstation, then prints that table as text,
 * one row for each font. The open has to come first, because the rows are read from the driver's
 * global state and not from the call's output arrays. For a downloadable font the outline file is
 * searched for again while its row is made.
 */
#include "font_list.h"

#include <array>
#include <cstdint>
#include <iomanip>
#include <sstream>
#include <string_view>

#include "config/file_services.h"
#include "config/font_table.h"
#include "core/driver_state.h"
#include "core/limits.h"
#include "core/open_call.h"
#include "linux_services.h"
#include "quoted.h"

namespace psdrv::host {
namespace {

// The open: the driver's attribute defaults, letter, port type 0 and the
// output file NUL, where the document header goes.
std::array<std::int16_t, kOpenNameFirstWord + 4> open_words() {
  // Elements without a value here start as 0. The name takes one word for each letter, three in
  // all, and the fourth word stays 0 after it.
  std::array<std::int16_t, kOpenNameFirstWord + 4> words{1, 1, 1, 3, 1, 2, 1, 0, 1, 1, 0, 0};
  const std::string_view nul = "NUL";
  for (std::size_t i = 0; i < nul.size(); ++i) words[kOpenNameFirstWord + i] = nul[i];
  return words;
}

// Words are joined in a fixed order: flags 5 gives "bold italic". Other bits are ignored, so flags
// with none of these three give "regular".
std::string style_of(std::uint8_t flags) {
  std::string style;
  const auto add = [&style](const char* word) {
    if (!style.empty()) style += ' ';
    style += word;
  };
  if ((flags & 1) != 0) add("bold");
  if ((flags & 2) != 0) add("light");
  if ((flags & 4) != 0) add("italic");
  return style.empty() ? "regular" : style;
}

// Where a downloadable font comes from: the outline file the driver would
// send, by its DOS name and the host path it maps to.
std::string outline_file(const FontRecord& font, const LinuxServices& services) {
  if ((font.flags & kFontDownloadable) == 0) return "resident";
  const char* base = font_pool_string(font.file_name);
  std::string dos_name;
  if (find_font_file(base) != 0) {
    dos_name = std::string(state.font_dir) + found_name();
  } else {
    // No file was found to tell which extension applies, so both are named and no host path is
    // looked up.
    dos_name = std::string(state.font_dir) + base + ".PFB or .PFA";
    return "downloaded from " + escaped(dos_name) + ", which is no longer found";
  }
  std::string text = "downloaded from " + escaped(dos_name);
  if (const std::optional<std::string> host = services.host_path(dos_name)) {
    // The host path is added only when it differs from the DOS name.
    if (*host != dos_name) text += " (" + escaped(*host) + ")";
  }
  return text;
}

}  // namespace

std::string format_font_list(LinuxServices& services) {
  std::array<std::int16_t, kOpenNameFirstWord + 4> int_in = open_words();
  std::array<std::int16_t, kControlWords> control{};
  std::array<std::int16_t, kIntOutWords> int_out{};
  std::array<std::int16_t, 2 * kPtsOutPoints> pts_out{};
  control[kCtlOpcode] = kOpcodeOpenWorkstation;
  // The count covers the whole array, the name's words included.
  control[kCtlIntInCount] = static_cast<std::int16_t>(int_in.size());
  control[kCtlHandle] = 1;
  const std::int16_t no_points[2] = {0, 0};
  services.call({control.data(), int_in.data(), no_points, int_out.data(), pts_out.data()});

  std::ostringstream list;
  list << "face  style              PostScript name                outline file\n";
  for (std::int16_t i = 0; i < state.font_count; ++i) {
    const FontRecord& font = state.fonts[i];
    std::string name = escaped(font_pool_string(font.ps_name));
    if ((font.flags & kFontOwnEncoding) != 0) name += " (own encoding)";
    // The columns start at 0, 6, 25 and 56, as in the heading. The longest style, "bold light
    // italic", just fills its 17 places; a name over 29 is not cut but pushes the last column
    // right. Unlike setw, left lasts, so right is set again for the next row's face number.
    list << std::setw(4) << font.face << "  " << std::left << std::setw(17) << style_of(font.flags)
         << "  " << std::setw(29) << name << "  " << std::right << outline_file(font, services)
         << '\n';
  }
  return list.str();
}

}  // namespace psdrv::host
