// The configuration file.
//
// POSTSCPT.CNF lies in the driver directory and is read at every open
// workstation, after the fields it sets have been put back to their
// defaults. It is plain text in lines; each line is searched for keywords
// (see parse_config_line), there is no comment syntax, and a line that holds
// no keyword does nothing. An empty line ends the file, as its end does.
// Font lines define their fonts at once, looking for outline files in the
// font directory of that moment; the default font directory is set only
// once the whole file has been read, and the font information files are
// read last, when a line asked for them.
#include "config/configuration.h"

#include "config/config_line_parser.h"
#include "config/file_services.h"
#include "config/font_table.h"
#include "core/driver_state.h"

namespace psdrv {
namespace {

constexpr const char* kConfigFileName = "POSTSCPT.CNF";
constexpr const char* kDefaultFontSubdir = "PSFONTS\\";

// Reads the next line into line (kConfigLineSize bytes) and returns its
// length; 0 at the end of the file, at a read error and at an empty line.
// Bytes below 32 other than the line feed are dropped. A line longer than the
// buffer keeps its first kConfigLineSize bytes; the rest, up to its line
// feed, is dropped with it.
std::size_t read_config_line(std::uint16_t handle, std::uint8_t* line) {
  std::size_t length = 0;
  for (;;) {
    if (state.cfg_pending == 0) {
      const std::uint16_t got = file_read(handle, state.file_buffer, kFileBufferSize);
      if (got == 0) return length;
      state.cfg_next = 0;
      state.cfg_pending = static_cast<std::int16_t>(got);
    }
    const std::uint8_t byte = state.file_buffer[state.cfg_next];
    ++state.cfg_next;
    --state.cfg_pending;
    if (byte == '\n') return length;
    if (byte < 32) continue;
    if (length < kConfigLineSize) line[length++] = byte;
  }
}

// The drive of the driver directory and \PSFONTS\. Without a driver
// directory there is no drive to name: PSFONTS\ of the current directory.
void set_default_font_dir() {
  state.font_dir[0] = '\0';
  if (state.driver_dir != nullptr) {
    state.font_dir[0] = static_cast<char>('a' + state.driver_dir[0]);
    state.font_dir[1] = ':';
    state.font_dir[2] = '\\';
    state.font_dir[3] = '\0';
  }
  str_append(state.font_dir, kFontDirSize, kDefaultFontSubdir);
}

}  // namespace

void read_configuration() {
  state.font_dir[0] = '\0';
  state.send_end_of_job = 1;
  state.image_compact = 0;
  state.colour_output = 0;
  for (std::int16_t& margin : state.page_margins) margin = 0;
  state.pfi_enabled = 0;

  state.cfg_pending = 0;
  state.cfg_next = 0;
  char path[kConfigLineSize];
  const std::uint16_t handle =
      driver_path(path, sizeof path, kConfigFileName) ? file_open(path) : std::uint16_t{0};
  if (handle != 0) {
    std::uint8_t line[kConfigLineSize];
    for (std::size_t length = read_config_line(handle, line); length != 0;
         length = read_config_line(handle, line)) {
      parse_config_line(line, length);
    }
    file_close(handle);
  }

  if (state.font_dir[0] == '\0') set_default_font_dir();
  if (state.pfi_enabled == 1) read_font_info_files();
}

}  // namespace psdrv
