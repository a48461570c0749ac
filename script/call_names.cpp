// The call names, as data. Names follow the roles of the opcode, escape and
// primitive tables; where two entries share a role (escapes 20 and 22, the
// curved shapes of opcodes 138/139 and primitives 12/13) the names tell them
// apart. Opcodes that have no handler of their own have no name: a script
// gives them by number.
#include "call_names.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "nearest_name.h"
#include "open_fields.h"

namespace psdrv::script {
namespace {

// The fields of a call: what the driver reads from int= and pts=.
struct Fields {
  // Either view may stay empty, and format_call_list then prints no line for it: {{}, "..."}
  // describes pts= alone, {"..."} describes int= alone.
  std::string_view int_fields = {};
  std::string_view pts_fields = {};
};

// A plain opcode gets has_sub_function false, so the 0 in sub_function is only a filler:
// strings_are_text ignores it and the list leaves its column blank.
constexpr CallName op(std::string_view name, std::int16_t opcode, std::string_view role,
                      Fields fields = {}) {
  // The values go in by the order of CallName's members. int_fields and pts_fields have the same
  // type, so swapping those members in the struct would still compile and exchange the
  // descriptions. sub_field and text_strings keep their defaults, empty and false.
  return {name, opcode, 0, false, role, fields.int_fields, fields.pts_fields};
}
// The number passed is the escape, not the opcode: esc("form_advance", 20, ...) becomes opcode 5
// with sub-function 20.
constexpr CallName esc(std::string_view name, std::int16_t escape, std::string_view role,
                       Fields fields = {}) {
  return {name, kOpcodeEscape, escape, true, role, fields.int_fields, fields.pts_fields};
}
// Works as esc does, but under opcode 11. Primitive and opcode numbers overlap: "ellipse" is 5
// here, and 5 is also the escape opcode, so a number means something only together with its
// opcode.
constexpr CallName gdp(std::string_view name, std::int16_t primitive, std::string_view role,
                       Fields fields = {}) {
  return {name, kOpcodePrimitive, primitive, true, role, fields.int_fields, fields.pts_fields};
}
// An opcode whose sub= selects what it does.
constexpr CallName selector(std::string_view name, std::int16_t opcode, std::string_view role,
                            std::string_view sub_field) {
  // has_sub_function stays false because the name leaves the sub-function open; read_sub refuses
  // sub= only for names that set it themselves. The two empty braces hold the places of int_fields
  // and pts_fields, so that sub_field reaches its own member.
  return {name, opcode, 0, false, role, {}, {}, sub_field};
}

// A call whose strings are text to print.
constexpr CallName text_call(CallName entry) {
  // The entry is a copy, so the flag can be set on the result of op, esc or gdp alike while the
  // table is still a constant expression.
  entry.text_strings = true;
  return entry;
}

// Fields that several calls share.
constexpr std::string_view kColourIndex = "[0] the colour index, 0 to 15";
// Fits the calls whose text begins at word [0]. justified_text starts its text at word [2] and
// therefore has a description of its own.
constexpr std::string_view kText =
    "the text, one character code a word (a \"string\": UTF-8, each character its code in "
    "code page 437)";
constexpr std::string_view kCorners = "p0 and p1, two opposite corners";
// As an example, the words 0,900 stand for the angles from 0 to 90 degrees.
constexpr std::string_view kAngles = "[0] the start and [1] the end angle, tenths of a degree";
// One word serves two points. If point 0 starts a sub-path (2) and point 1 a curve (1), word [0]
// is 1 * 256 + 2 = 258; five points need three words.
constexpr std::string_view kCurveFlags =
    "a flag byte per point, point 0 in the low byte of [0], point 1 in its high byte, "
    "and so on: 1 a Bezier curve starts at the point, 2 a new sub-path starts there";
// By this rule an end at point 3 is the word 2 and an end at point 5 is the word 6. Since the ends
// are listed backwards, the 6 comes before the 2.
constexpr std::string_view kSubpathEnds =
    "the ends of the sub-paths, the last word for the first sub-path: a word 2n-4 ends a "
    "sub-path at point n (counting from 1)";

// The size is deduced from the entries, so a new call needs only its line here. Keep it in its
// group and in ascending order: call_names() promises that order and format_call_list prints it,
// but no check enforces it. The array must stay constexpr for names_unique and the name table in
// nearest_call_name. Pointers to its entries are handed to callers and stay valid for the whole
// run.
constexpr std::array kNames{
    // Opcodes.
    op("open_workstation", 1, "open workstation",
       {"[1] to [9] the attribute defaults: line type, line colour, marker type, marker "
        "colour, text face, text colour, fill interior, fill style and fill colour index "
        "(the line, marker and text colours have no effect); [11] the page size in its "
        "high byte (0 to 59, 255 for [101] and [102]) and the port in its low byte (0 a "
        "DOS file, 1 a serial port, 2 a parallel port, 3 the resident interpreter, 255 the "
        "header's port index); [12] on the port number for ports 1 and 2 (0 the first), "
        "or the output file name, a \"string\", for port 0; [101] and [102] the page "
        "width and height in hundredths of an inch"}),
    op("close_workstation", 2, "close workstation"),
    op("clear_workstation", 3, "clear workstation: ends the page like a form advance"),
    op("update_workstation", 4, "update workstation: marks the page to be shown"),
    selector("escape", 5, "escape; sub= selects it",
             "the escape number; the escapes have names of their own, below"),
    op("polyline", 6, "polyline", {{}, "the points of the line"}),
    op("polymarker", 7, "polymarker", {{}, "a marker at each point"}),
    text_call(op("graphic_text", 8, "graphic text", {kText, "p0 the reference point"})),
    op("fill_area", 9, "fill area", {{}, "the corners of the area"}),
    selector("generalized_drawing_primitive", 11, "generalized drawing primitive; sub= selects it",
             "the primitive number; the primitives have names of their own, below"),
    op("set_character_height", 12, "set character height in device units",
       {{}, "p0.y the height (p0.x is not read)"}),
    op("set_text_baseline_rotation", 13, "set text baseline rotation",
       {"[0] the angle, tenths of a degree"}),
    op("set_colour_representation", 14, "set colour representation",
       {"[0] the colour index, 0 to 15; [1], [2], [3] red, green and blue, thousandths"}),
    op("set_line_type", 15, "set line type",
       {"[0] 1 solid, 2 to 6 dashed and dotted, 7 the user line style"}),
    op("set_line_width", 16, "set line width", {{}, "p0.x the width"}),
    op("set_line_colour_index", 17, "set line colour index", {kColourIndex}),
    op("set_marker_type", 18, "set marker type",
       {"[0] 1 dot, 2 plus, 3 asterisk, 4 square, 5 cross, 6 diamond, 7 circle, 8 triangle"}),
    op("set_marker_height", 19, "set marker height", {{}, "p0.y the height, 32 to 1500"}),
    op("set_marker_colour_index", 20, "set marker colour index", {kColourIndex}),
    op("set_text_face", 21, "set text face", {"[0] the face number of a loaded font"}),
    op("set_text_colour_index", 22, "set text colour index", {kColourIndex}),
    op("set_fill_interior_style", 23, "set fill interior style",
       {"[0] 0 hollow, 1 solid, 2 pattern, 3 hatch, 4 the user fill pattern"}),
    op("set_fill_style_index", 24, "set fill style index",
       {"[0] 1 to 24: with interior 2, styles 1 to 8 are tints and 9 to 24 patterns; with "
        "interior 3 the hatch"}),
    op("set_fill_colour_index", 25, "set fill colour index", {kColourIndex}),
    op("set_writing_mode", 32, "set writing mode",
       {"[0] the mode; 2 leaves out the hollow interiors of fills"}),
    op("set_text_alignment", 39, "set text alignment",
       {"[0] horizontal: 0 left, 1 centre, 2 right; [1] vertical: 0 baseline, 1 half line, "
        "2 ascent line, 3 bottom line, 4 descent line, 5 top line"}),
    op("extended_inquiry", 102, "extended inquiry",
       {"[0] 0 the tables of open workstation, any other value the extended ones"}),
    op("set_fill_perimeter_visibility", 104, "set fill perimeter visibility",
       {"[0] 0 off, any other value on (-1 with two words: unchanged); [1] not 0: draw it "
        "with the line type, width and colour"}),
    op("set_text_effects", 106, "set text effects",
       {"[0] the sum of 1 bold, 2 light, 4 italic and 8 underlined"}),
    op("set_character_height_points", 107, "set character height in points",
       {"[0] the size in points; [1] hundredths of a point more, when given"}),
    op("set_line_end_styles", 108, "set line end styles",
       {"[0] the start and [1] the end: 0 square, 1 arrowhead, 2 round"}),
    op("set_user_fill_pattern", 112, "set user fill pattern",
       {"[0] to [15] the 16 x 16 pattern, a row a word, the left eight columns in its low byte"}),
    op("set_user_line_style", 113, "set user line style",
       {"[0] the dash pattern, from bit 15 to bit 0, each bit 4 device units"}),
    op("filled_rectangle", 114, "filled rectangle", {{}, kCorners}),
    op("load_fonts", 119, "load fonts"),
    op("set_clipping", 129, "set clipping",
       {"[0] not 0 to clip, 0 to stop clipping",
        "p0 and p1, two opposite corners of the "
        "clip rectangle"}),
    op("set_fill_tint", 133, "set fill tint", {"[0] the tint, thousandths of the full colour"}),
    op("set_fill_pattern_rotation", 134, "set fill pattern rotation",
       {"[0] the angle, tenths of a degree, taken to the nearest quarter turn"}),
    op("polyline_with_subpaths", 136, "polyline with sub-paths",
       {kSubpathEnds, "the points of all the sub-paths"}),
    op("fill_area_with_subpaths", 137, "fill area with sub-paths",
       {kSubpathEnds, "the corners of all the sub-paths"}),
    op("curved_outline", 138, "curved outline (path of lines and Bezier curves)",
       {kCurveFlags, "the points of the path; a curve takes three after its start"}),
    op("curved_fill_area", 139, "curved fill area",
       {kCurveFlags, "the points of the path; a curve takes three after its start"}),
    // Escapes of opcode 5.
    esc("form_advance", 20, "form advance"),
    esc("alpha_skip_window", 21, "alpha text: move the text position below a rectangle",
        {{}, "p0.y and p1.y, the top and bottom of the rectangle"}),
    esc("form_advance_22", 22, "form advance (the second escape number)"),
    esc("bit_image", 23, "bit image",
        {"[0] not 0: keep the image's aspect ratio; [1] and [2] not 0: whole multiples of "
         "its width and height; [3] 0 left, 1 centre, 2 right; [4] 0 top, 1 middle, 2 "
         "bottom; [5] on the image file's name, a \"string\"",
         "p0 the upper-left and p1 the lower-right corner of the rectangle"}),
    esc("inquire_alpha_text_page", 24, "inquire the alpha-text page"),
    text_call(esc("alpha_text_output", 25, "alpha text output",
        {"the text, a \"string\" (UTF-8, in code page 437), with the codes 10 line feed, 12 form feed, 13 carriage "
         "return, and 18 followed by a command: 0 and 1 bold on and off, 2 and 3 italic, 4 "
         "and 5 underline, E and F light, 6 and 7 superscript, 8 and 9 subscript, C and D "
         "double width, W, X, Y and Z the pitches"})),
    esc("define_font", 26, "define a font",
        {"[0] 128: resident, never downloaded; [1] the face number; [3] the style (1 bold, "
         "2 light, 4 italic); [4] 1: keep the font's own encoding; [5] on the PostScript "
         "name, then '/' and the base name of its outline file, a \"string\""}),
    esc("set_orientation", 27, "set orientation", {"[0] 0 portrait, any other value landscape"}),
    esc("set_copies", 28, "set copies", {"[0] the number of copies"}),
    esc("set_initialisation_option", 29, "set the initialisation option",
        {"[0] the value handed to the preamble's initialisation"}),
    esc("include_postscript_file", 30, "include a PostScript file",
        {"[0] 1; [1] not 0: keep the drawing's proportions, centred; [3] on the file's "
         "name, a \"string\"",
         "p0 the upper-left and p1 the lower-right corner of the rectangle"}),
    esc("set_initialisation_factor", 31, "set the initialisation factor",
        {"[0] 50 for the factor 1.55, 55 for 2.19, any other value for 1; [1] 0 (any other "
         "value: the call does nothing)"}),
    esc("set_bit_image_values", 32, "set the bit-image values",
        {"[0] the image mode, 1 to 4 (else 0); [1] and [2] its two limits"}),
    esc("set_direct_colour", 18500, "set a direct colour",
        {"[0] whose colour, by its opcode: 17 lines, 20 markers, 22 text, 25 fills; [1], "
         "[2], [3], [4] red, green, blue and grey, thousandths"}),
    esc("set_text_size", 18501, "set the text size in device units",
        {{}, "p0.x the width (0: as high) and p0.y the height of the characters"}),
    // Drawing primitives of opcode 11.
    gdp("bar", 1, "bar (filled rectangle)", {{}, kCorners}),
    gdp("circular_arc", 2, "circular arc", {kAngles, "p0 the centre, p3.x the radius"}),
    gdp("circular_pie", 3, "circular pie", {kAngles, "p0 the centre, p3.x the radius"}),
    gdp("circle", 4, "circle", {{}, "p0 the centre, p2.x the radius"}),
    gdp("ellipse", 5, "ellipse", {{}, "p0 the centre, p1 the horizontal and vertical radius"}),
    gdp("elliptical_arc", 6, "elliptical arc",
        {kAngles, "p0 the centre, p1 the horizontal and vertical radius"}),
    gdp("elliptical_pie", 7, "elliptical pie",
        {kAngles, "p0 the centre, p1 the horizontal and vertical radius"}),
    gdp("rounded_rectangle", 8, "rounded rectangle (outline)", {{}, kCorners}),
    gdp("filled_rounded_rectangle", 9, "filled rounded rectangle", {{}, kCorners}),
    text_call(gdp("justified_text", 10, "justified graphics text",
        {"[2] on the text, a \"string\" (UTF-8, in code page 437; [0] and [1] are not read)",
         "p0 the start point, p1.x the width to fill"})),
    text_call(gdp("positioned_text", 11, "graphics text with a position per character",
        {kText,
         "p0 the start point; p1.x on, the distance of each further character from "
         "the start"})),
    gdp("curved_outline_primitive", 12, "curved outline, as opcode 138",
        {kCurveFlags, "the points of the path; a curve takes three after its start"}),
    gdp("curved_fill_area_primitive", 13, "curved fill area, as opcode 139",
        {kCurveFlags, "the points of the path; a curve takes three after its start"}),
};

// Names must be unique, or a script line would be ambiguous.
constexpr bool names_unique() {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    // Starting behind i compares each pair once and keeps an entry from being compared with
    // itself, which would always look like a duplicate.
    for (std::size_t j = i + 1; j < kNames.size(); ++j) {
      if (kNames[i].name == kNames[j].name) return false;
    }
  }
  return true;
}
// The check runs while compiling, so the walk over all pairs costs nothing at run time. Without it
// a second entry of the same name would compile, and find_call_name would return the first and
// hide the other.
static_assert(names_unique(), "every call name must be unique");

}  // namespace

// The span is a view of the table, not a copy, and may be kept for as long as the program runs.
std::span<const CallName> call_names() { return kNames; }

// Walks the table from the start; as names are unique, the first match is the only one. Case
// counts, so "Polyline" gives null although "polyline" is there, and read_call then reports an
// unknown call.
const CallName* find_call_name(std::string_view name) {
  for (const CallName& entry : kNames) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// The walk cannot stop at the first entry with the right opcode, because opcodes 5 and 11 each
// have a selector entry besides those of their sub-functions. An opcode without an entry ends in
// false.
bool strings_are_text(std::int16_t opcode, std::int16_t sub_function) {
  for (const CallName& entry : kNames) {
    // An entry without a sub-function matches whatever sub_function holds, so opcode 8 is text
    // with any value there. For 5 and 25 the "escape" entry matches first but has no text flag;
    // the walk goes on to alpha_text_output and gives true. For 5 and 20 no matching entry has the
    // flag.
    if (entry.opcode == opcode && (!entry.has_sub_function || entry.sub_function == sub_function) &&
        entry.text_strings) {
      return true;
    }
  }
  return false;
}

const CallName* nearest_call_name(std::string_view name) {
  // The names alone, gathered at compile time in the order of kNames. Position i must mean the
  // same entry in both arrays, because the index found here is used on kNames below.
  static constexpr auto kCallNames = [] {
    std::array<std::string_view, kNames.size()> names{};
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = kNames[i].name;
    return names;
  }();
  const std::size_t nearest = nearest_name(name, kCallNames);
  // An index outside the table stands for no name being near enough, so it has to be tested before
  // it is used.
  return nearest < kNames.size() ? &kNames[nearest] : nullptr;
}

namespace {

// Only the field descriptions are wrapped to this width; the line with the name, numbers and role
// is written as long as it comes.
constexpr std::size_t kListWidth = 79;
constexpr std::string_view kFieldIndent = "    ";
constexpr std::size_t kLabelWidth = 6;        // "pts=" and a blank or two
constexpr std::size_t kNamedLabelWidth = 15;  // "fill_interior=" and a blank

// One field's description, "    int=  ..." wrapped below its text column,
// which starts label_width columns behind the indent.
void append_field(std::string& text, std::string_view label, std::string_view what,
                  std::size_t label_width = kLabelWidth) {
  std::string line(kFieldIndent);
  line += label;
  // The min keeps the unsigned subtraction from wrapping round when a label is longer than its
  // column; such a label gets no blank behind it. "int=" in a column of 6 gets two.
  line.append(label_width - std::min(label_width, label.size()), ' ');
  // With the usual label width the text starts behind 4 + 6 = 10 characters, and the lines that
  // follow are indented by the same amount.
  const std::size_t column = line.size();
  std::size_t at = 0;
  // An empty description adds nothing at all, not even its label.
  while (at < what.size()) {
    // At column 10 this leaves 69 characters a line. The column must stay below the list width, or
    // the unsigned difference would wrap round.
    const std::size_t room = kListWidth - line.size();
    std::size_t end = what.size();
    if (end - at > room) {
      // A blank just behind the last column still counts as a break, since it is not printed
      // itself: with 69 characters of room, a blank at at + 69 gives a line of exactly 79.
      end = what.rfind(' ', at + room);
      // No usable blank means that one word is wider than the room; a blank found before at
      // belongs to text already written. The word is then kept whole and runs past the width up to
      // the next blank.
      if (end == std::string_view::npos || end <= at) end = what.find(' ', at + room);
      // The wide word is also the last one, so the rest goes out together.
      if (end == std::string_view::npos) end = what.size();
    }
    line += what.substr(at, end - at);
    text += line;
    text += '\n';
    at = end;
    while (at < what.size() && what[at] == ' ') ++at;
    // Blanks take the place of the label, which therefore appears on the first line only.
    line.assign(column, ' ');
  }
}

}  // namespace

// Goes through the table twice, because the width of the name column must be known before the
// first line is written.
std::string format_call_list() {
  std::size_t width = 0;
  for (const CallName& entry : kNames) width = std::max(width, entry.name.size());

  std::string text =
      "# Each call: its name, opcode, sub-function and role, then what its fields carry:\n"
      "# [n] is word n of int=, pN point N of pts= (pN.x, pN.y its coordinates).\n"
      "# Points and sizes are device units of 1/300 inch, x to the right and y down\n"
      "# from the top of the page.\n";
  for (const CallName& entry : kNames) {
    std::string line(entry.name);
    // The width is that of the longest name, so the difference cannot fall below zero. With a
    // longest name of 29 characters, "bar" is followed by 28 blanks and the numbers start behind
    // 31 characters.
    line.append(width - entry.name.size() + 2, ' ');
    // Two 16-bit numbers take at most 6 characters each, so with the three blanks and the closing
    // zero 16 bytes are enough.
    char numbers[32];
    if (entry.has_sub_function) {
      std::snprintf(numbers, sizeof numbers, "%3d %5d  ", entry.opcode, entry.sub_function);
    } else {
      // The empty string padded to five gives the same 11 characters as the form with a
      // sub-function, which keeps the roles in one column.
      std::snprintf(numbers, sizeof numbers, "%3d %5s  ", entry.opcode, "");
    }
    line += numbers;
    line += entry.role;
    line += '\n';
    text += line;
    if (!entry.sub_field.empty()) append_field(text, "sub=", entry.sub_field);
    if (!entry.int_fields.empty()) append_field(text, "int=", entry.int_fields);
    if (!entry.pts_fields.empty()) append_field(text, "pts=", entry.pts_fields);
    // The open call also has named fields such as page= and port=, whose descriptions come from
    // open_field_texts() and not from its CallName entry.
    if (entry.opcode == kOpcodeOpenWorkstation && !entry.has_sub_function) {
      for (const OpenFieldText& field : open_field_texts()) {
        // A text without a label starts right at the indent, as the width 0 adds no padding; a
        // labelled one starts behind 4 + 15 = 19 characters.
        append_field(text, field.label, field.what, field.label.empty() ? 0 : kNamedLabelWidth);
      }
    }
    // All three must be empty: a selector has only its sub= text and many calls have only pts=.
    // form_advance, which has none of them, gets this line.
    if (entry.sub_field.empty() && entry.int_fields.empty() && entry.pts_fields.empty()) {
      text += kFieldIndent;
      text += "no fields\n";
    }
  }
  return text;
}

}  // namespace psdrv::script
