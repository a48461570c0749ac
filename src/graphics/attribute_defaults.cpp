// The attribute defaults of open workstation. A few come from the open
// call's int_in[1] to int_in[9]; the rest are fixed. Nothing is written: at
// open the document has only its header, and the prolog is still to come.
#include <algorithm>
#include <cstdint>

#include "core/driver_state.h"
#include "core/open_call.h"
#include "graphics/attribute_common.h"
#include "document/page_framing.h"
#include "graphics/attributes.h"
#include "graphics/line_dash.h"
#include "writer/int_math.h"

namespace psdrv {
namespace {

// The open call may only choose a face of the first nine built-in records
// (Courier, Helvetica, Times); anything else gives Helvetica.
constexpr std::size_t kOpenFaceRecords = 9;
constexpr std::int16_t kDefaultFace = 2;

constexpr std::int16_t kDefaultMarkerHeight = 32;

// 12 points, and its height in device units as opcode 107 works it out.
constexpr std::int16_t kDefaultSizeHundredths = 1200;
constexpr std::int16_t kDefaultTextHeight = ((kDefaultSizeHundredths + 50) / 100 * 50 + 6) / 12;
static_assert(kDefaultTextHeight == 50);

}  // namespace

void init_attributes() {
  const std::int16_t* words = state.int_in;

  state.line_type = pick_in_range(words[kOpenLineTypeWord], 1, kLineTypes, 1);
  state.line_width = 1;
  state.line_begin_style = kLineEndSquare;
  state.line_end_style = kLineEndSquare;

  state.marker_type = pick_in_range(words[kOpenMarkerTypeWord], 1, kMarkerTypes, kDefaultMarkerType);
  state.marker_height = kDefaultMarkerHeight;

  state.fill_interior = pick_in_range(words[kOpenInteriorWord], kInteriorHollow, kInteriorUser, kInteriorHollow);
  state.fill_style = pick_in_range(words[kOpenStyleWord], 1, kFillStyles, 1);
  state.fill_tint = (state.fill_interior == kInteriorPattern && state.fill_style <= kTintStyles)
                        ? tint_of_style(state.fill_style)
                        : std::int16_t{0};
  state.fill_colour_index = checked_colour_index(words[kOpenFillColourWord]);
  state.perimeter_on = 1;
  state.perimeter_line_attrs = 0;
  state.write_mode = 1;

  // The open call's line, marker and text colours (words 2, 4 and 6) are
  // not used: every selector starts at index 1, whatever the fill index.
  state.line_colour_sel = kDefaultColourIndex;
  state.marker_colour_sel = kDefaultColourIndex;
  state.text_colour_sel = kDefaultColourIndex;
  state.fill_colour_sel = kDefaultColourIndex;

  const std::int16_t face = words[kOpenFaceWord];
  state.text_font = face_among_first(face, kOpenFaceRecords) ? face : kDefaultFace;
  state.text_size_x = kDefaultSizeHundredths;
  state.text_size_y = kDefaultSizeHundredths;
  state.text_height = kDefaultTextHeight;
  state.text_size_mode = 0;
  state.text_rotation = 0;
  state.text_halign = 0;
  state.text_valign = 0;
  state.text_effects = 0;
  state.sent_mpf = kMpfNotSent;

  // text_width, the user fill pattern and the user dash are left as the
  // last document had them; pattern_angle belongs to open workstation.
  state.clip_on = 0;
  state.page_marked = 0;
  // Open workstation replies with 1 as well; set here too, so the defaults
  // report success whoever runs them.
  state.call_result = 1;

  reset_page_state();
}

}  // namespace psdrv
