// The two opcode tables and the dispatcher. Every opcode of both ranges has
// an entry; those without a handler of their own run handle_noop.
#include "core/dispatch.h"

#include "core/driver_state.h"
#include "core/escape_dispatch.h"
#include "core/limits.h"
#include "core/workstation.h"
#include "document/document_prolog.h"
#include "graphics/attributes.h"
#include "graphics/colour.h"
#include "graphics/drawing_handlers.h"
#include "text/text_handlers.h"

namespace psdrv {
namespace {

constexpr auto kLowTable = [] {
  HandlerTable<kLowOpcodeFirst, kLowOpcodeLast> table;
  auto set = [&table](int opcode, Handler handler) { table.set(opcode, handler); };
  set(1, open_workstation);
  set(2, close_workstation);
  set(3, clear_workstation);
  set(4, update_workstation);
  set(5, escape_dispatch);
  set(6, polyline);
  set(7, polymarker);
  set(8, write_text);
  set(9, fill_area);
  set(11, drawing_primitive);
  set(12, set_text_height);
  set(13, set_text_rotation);
  set(14, set_colour_representation);
  set(15, set_line_type);
  set(16, set_line_width);
  set(17, set_line_colour);
  set(18, set_marker_type);
  set(19, set_marker_height);
  set(20, set_marker_colour);
  set(21, set_text_font);
  set(22, set_text_colour);
  set(23, set_fill_interior);
  set(24, set_fill_style);
  set(25, set_fill_colour);
  set(32, set_write_mode);
  set(39, set_text_alignment);
  return table;
}();
static_assert(decltype(kLowTable)::kSize == 39);

constexpr auto kHighTable = [] {
  HandlerTable<kHighOpcodeFirst, kHighOpcodeLast> table;
  auto set = [&table](int opcode, Handler handler) { table.set(opcode, handler); };
  set(102, inquire_extended);
  set(104, set_fill_perimeter);
  set(106, set_text_effects);
  set(107, set_text_point_size);
  set(108, set_line_ends);
  set(112, set_user_fill_pattern);
  set(113, set_user_line_style);
  set(114, filled_rectangle);
  set(119, load_fonts);
  set(129, set_clipping);
  set(133, set_fill_tint);
  set(134, set_pattern_rotation);
  set(136, polyline_subpaths);
  set(137, fill_area_subpaths);
  set(138, curved_outline);
  set(139, curved_fill_area);
  return table;
}();
static_assert(decltype(kHighTable)::kSize == 40);

constexpr std::int16_t kOpcodeEscape = 5;
constexpr std::int16_t kOpcodeLoadFonts = 119;

// The calls that draw on the page: the opcodes of lines, markers, text,
// fills and primitives, and the escapes of bit images, alpha text and
// included files. Only the host's warnings ask; nothing written depends on it.
bool call_draws(std::int16_t opcode, std::int16_t sub_function) {
  switch (opcode) {
    case 6: case 7: case 8: case 9: case 11:
    case 114: case 136: case 137: case 138: case 139:
      return true;
    case kOpcodeEscape:
      return sub_function == kEscBitImage || sub_function == kEscAlphaText ||
             sub_function == kEscIncludeFile;
    default:
      return false;
  }
}

}  // namespace

void handle_noop() {}

bool is_prolog_exempt(std::int16_t opcode, std::int16_t sub_function) {
  if (opcode == kOpcodeLoadFonts) return true;
  if (opcode != kOpcodeEscape) return false;
  switch (sub_function) {
    case kEscDefineFont:
    case kEscOrientation:
    case kEscCopies:
    case kEscInitOption:
    case kEscInitFactor:
    case kEscNoPrologMarker:
      return true;
    default:
      return false;
  }
}

Handler opcode_handler(std::int16_t opcode) {
  return kLowTable.holds(opcode) ? kLowTable.at(opcode) : kHighTable.at(opcode);
}

void dispatch_call() {
  const std::int16_t opcode = state.control[kCtlOpcode];
  if (state.prolog_pending != 0 && !is_prolog_exempt(opcode, state.control[kCtlSubFunction])) {
    write_document_prolog();
    state.prolog_pending = 0;
  }
  // Before the handler: a page that the call itself ends (alpha text that
  // runs past the bottom) starts the next one undrawn.
  if (call_draws(opcode, state.control[kCtlSubFunction])) state.page_drawn = 1;
  opcode_handler(opcode)();
}

}  // namespace psdrv
