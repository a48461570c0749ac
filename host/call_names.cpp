// The call names, as data. Names follow the roles of the opcode, escape and
// primitive tables; where two entries share a role (escapes 20 and 22, the
// curved shapes of opcodes 138/139 and primitives 12/13) the names tell them
// apart. Opcodes that have no handler of their own have no name: a script
// gives them by number.
#include "call_names.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace psdrv::host {
namespace {

// The false leaves sub= open to the script: read_call in call_script.cpp copies the flag, and
// read_sub refuses sub= only where it is true. The 0 is the sub-function a line gets when it gives
// none, so "escape" without sub= is opcode 5 with sub-function 0.
constexpr CallName op(std::string_view name, std::int16_t opcode, std::string_view role) {
  return {name, opcode, 0, false, role};
}
// The true makes the name fix the sub-function as well as the opcode, so a line that names an
// escape and also gives sub= is rejected. For example, "set_copies" alone yields opcode 5 with
// sub-function 28.
constexpr CallName esc(std::string_view name, std::int16_t escape, std::string_view role) {
  return {name, kOpcodeEscape, escape, true, role};
}
// Works as esc does, with the opcode of the drawing primitives: "circle" gives primitive 4, and
// sub= beside it is a fault.
constexpr CallName gdp(std::string_view name, std::int16_t primitive, std::string_view role) {
  return {name, kOpcodePrimitive, primitive, true, role};
}

// The array takes its length from the list, so a new entry needs no count changed. A name must not
// start with a digit or '-', which read_call takes for an opcode number, nor hold '=', a blank,
// '#' or a quote, which the script reader treats specially. The order here is also the order of
// the printed list.
constexpr std::array kNames{
    // Opcodes.
    op("open_workstation", 1, "open workstation"),
    op("close_workstation", 2, "close workstation"),
    op("clear_workstation", 3, "clear workstation: ends the page like a form advance"),
    op("update_workstation", 4, "update workstation: marks the page to be shown"),
    op("escape", 5, "escape; sub= selects it"),
    op("polyline", 6, "polyline"),
    op("polymarker", 7, "polymarker"),
    op("graphic_text", 8, "graphic text"),
    op("fill_area", 9, "fill area"),
    op("generalized_drawing_primitive", 11, "generalized drawing primitive; sub= selects it"),
    op("set_character_height", 12, "set character height in device units"),
    op("set_text_baseline_rotation", 13, "set text baseline rotation"),
    op("set_colour_representation", 14, "set colour representation"),
    op("set_line_type", 15, "set line type"),
    op("set_line_width", 16, "set line width"),
    op("set_line_colour_index", 17, "set line colour index"),
    op("set_marker_type", 18, "set marker type"),
    op("set_marker_height", 19, "set marker height"),
    op("set_marker_colour_index", 20, "set marker colour index"),
    op("set_text_face", 21, "set text face"),
    op("set_text_colour_index", 22, "set text colour index"),
    op("set_fill_interior_style", 23, "set fill interior style"),
    op("set_fill_style_index", 24, "set fill style index"),
    op("set_fill_colour_index", 25, "set fill colour index"),
    op("set_writing_mode", 32, "set writing mode"),
    op("set_text_alignment", 39, "set text alignment"),
    op("extended_inquiry", 102, "extended inquiry"),
    op("set_fill_perimeter_visibility", 104, "set fill perimeter visibility"),
    op("set_text_effects", 106, "set text effects"),
    op("set_character_height_points", 107, "set character height in points"),
    op("set_line_end_styles", 108, "set line end styles"),
    op("set_user_fill_pattern", 112, "set user fill pattern"),
    op("set_user_line_style", 113, "set user line style"),
    op("filled_rectangle", 114, "filled rectangle"),
    op("load_fonts", 119, "load fonts"),
    op("set_clipping", 129, "set clipping"),
    op("set_fill_tint", 133, "set fill tint"),
    op("set_fill_pattern_rotation", 134, "set fill pattern rotation"),
    op("polyline_with_subpaths", 136, "polyline with sub-paths"),
    op("fill_area_with_subpaths", 137, "fill area with sub-paths"),
    op("curved_outline", 138, "curved outline (path of lines and Bezier curves)"),
    op("curved_fill_area", 139, "curved fill area"),
    // Escapes of opcode 5.
    esc("form_advance", 20, "form advance"),
    esc("alpha_skip_window", 21, "alpha text: move the text position below a rectangle"),
    esc("form_advance_22", 22, "form advance (the second escape number)"),
    esc("bit_image", 23, "bit image"),
    esc("inquire_alpha_text_page", 24, "inquire the alpha-text page"),
    esc("alpha_text_output", 25, "alpha text output"),
    esc("define_font", 26, "define a font"),
    esc("set_orientation", 27, "set orientation"),
    esc("set_copies", 28, "set copies"),
    esc("set_initialisation_option", 29, "set the initialisation option"),
    esc("include_postscript_file", 30, "include a PostScript file"),
    esc("set_initialisation_factor", 31, "set the initialisation factor"),
    esc("set_bit_image_values", 32, "set the bit-image values"),
    esc("set_direct_colour", 18500, "set a direct colour"),
    esc("set_text_size", 18501, "set the text size in device units"),
    // Drawing primitives of opcode 11.
    gdp("bar", 1, "bar (filled rectangle)"),
    gdp("circular_arc", 2, "circular arc"),
    gdp("circular_pie", 3, "circular pie"),
    gdp("circle", 4, "circle"),
    gdp("ellipse", 5, "ellipse"),
    gdp("elliptical_arc", 6, "elliptical arc"),
    gdp("elliptical_pie", 7, "elliptical pie"),
    gdp("rounded_rectangle", 8, "rounded rectangle (outline)"),
    gdp("filled_rounded_rectangle", 9, "filled rounded rectangle"),
    gdp("justified_text", 10, "justified graphics text"),
    gdp("positioned_text", 11, "graphics text with a position per character"),
    gdp("curved_outline_primitive", 12, "curved outline, as opcode 138"),
    gdp("curved_fill_area_primitive", 13, "curved fill area, as opcode 139"),
};

// Names must be unique, or a script line would be ambiguous.
constexpr bool names_unique() {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    // Starting behind i compares each pair once and keeps an entry from being matched with itself.
    for (std::size_t j = i + 1; j < kNames.size(); ++j) {
      if (kNames[i].name == kNames[j].name) return false;
    }
  }
  return true;
}
// Checked while compiling, so a duplicate name stops the build and costs nothing at run time.
static_assert(names_unique(), "every call name must be unique");

}  // namespace

// The span views the static table without copying it and stays valid for the whole run.
std::span<const CallName> call_names() { return kNames; }

// Matches the whole name, case included. The pointer leads into the static table, so callers
// neither free it nor outlive it; null means the name is unknown, which read_call reports as a
// fault.
const CallName* find_call_name(std::string_view name) {
  for (const CallName& entry : kNames) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

std::string format_call_list() {
  std::size_t width = 0;
  // The widest name has to be known before the first line is built, hence a separate pass over the
  // table.
  for (const CallName& entry : kNames) width = std::max(width, entry.name.size());

  std::string text;
  for (const CallName& entry : kNames) {
    std::string line(entry.name);
    // Width is the maximum, so the subtraction cannot wrap. The longest names have 29 characters
    // and get 2 blanks; "bar" gets 28, and the numbers start at column 31 either way.
    line.append(width - entry.name.size() + 2, ' ');
    // Two 16-bit numbers take at most 6 characters each, so with the blanks and the final zero the
    // text fits easily.
    char numbers[32];
    if (entry.has_sub_function) {
      std::snprintf(numbers, sizeof numbers, "%3d %5d  ", entry.opcode, entry.sub_function);
    } else {
      // An empty string padded to five places stands in for the missing sub-function, so that the
      // roles still line up; printing 0 would look like a fixed sub-function.
      std::snprintf(numbers, sizeof numbers, "%3d %5s  ", entry.opcode, "");
    }
    line += numbers;
    line += entry.role;
    line += '\n';
    text += line;
  }
  return text;
}

}  // namespace psdrv::host
