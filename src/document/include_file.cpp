// Escape 30, step by step: the file is opened and its head read; only a
// PostScript file with a bounding box that can be placed writes anything.
// Then a fresh save level with the alpha origin moved again, the clip and
// the mapping of the box onto the rectangle, the file between its comments
// and the preamble's frame, and a fresh save level again, after which the
// driver sends what it still holds (line state, clip, alpha origin) and
// forgets what the file may have changed.
#include "document/include_file.h"

#include <algorithm>

#include "config/file_services.h"
#include "core/driver_state.h"
#include "document/save_level.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

constexpr std::int16_t kIncludeRequest = 1;
constexpr std::size_t kKeepProportionsWord = 1;
constexpr std::size_t kNameFirstWord = 3;
constexpr char kFirstPrintable = ' ';

// The file name, one character per word from int_in[3] to the last word or
// a zero. A longer name than DOS paths hold is refused rather than cut, as
// a cut name would open another file; so is one with a control character,
// which would end the "%%BeginFile:" comment and run the rest of the name.
bool included_file_name(char (&name)[kIncludeNameSize]) {
  const std::size_t words =
      std::min<std::size_t>(static_cast<std::uint16_t>(state.control[kCtlIntInCount]), kMaxIntIn);
  std::size_t length = 0;
  for (std::size_t word = kNameFirstWord; word < words; ++word) {
    const auto c = static_cast<char>(state.int_in[word] & 0xFF);
    if (c == '\0') break;
    if (static_cast<unsigned char>(c) < kFirstPrintable || length == kIncludeNameChars) return false;
    name[length++] = c;
  }
  name[length] = '\0';
  return length > 0;
}

// The file runs in a save level of its own, moved as alpha text moved the
// page, inside the preamble's yaxfilebegin and yaxfileend, which clear what
// it leaves on the stacks and keep it from moving the page's alpha text.
void put_included_file(const char* name, const IncludedPlacement& placement) {
  start_included_file_save_level();
  put_included_placement(placement);
  ps_put_string("yaxfilebegin\n%%BeginFile: ");
  ps_put_string(name);
  ps_put_string("\n");
  copy_included_file();
  ps_put_string("\n%%EndFile\nyaxfileend\n");
  restart_page_save_level();
}

}  // namespace

void include_file() {
  if (state.int_in[0] != kIncludeRequest) return;
  state.inc_placed = 0;
  char name[kIncludeNameSize];
  if (!included_file_name(name)) return;
  state.inc_handle = file_open(name);
  if (state.inc_handle == 0) return;
  IncludedPlacement placement;
  if (read_included_header() && place_included_box(state.int_in[kKeepProportionsWord] != 0, placement)) {
    put_included_file(name, placement);
    state.inc_placed = 1;
  }
  file_close(state.inc_handle);
  state.inc_handle = 0;
}

bool last_include_placed() { return state.inc_placed != 0; }

}  // namespace psdrv
