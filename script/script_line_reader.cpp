// Reading one line of a call script. The line is split into tokens
// (line_split.h), the first token names the call and the others are
// fields, each read by the function of its kind (kFields). A fault anywhere
// stops the reading with a message that says which field is wrong, and
// where in it, so that no call of a faulty script is ever made. The arrays
// of a call are filled in place: reading a line copies nothing but its
// words.
//
// The strings of the text calls are UTF-8 text, read into the codes of
// code page 437; the strings of the other calls are names (of files and
// fonts) whose bytes go to the host as written.
//
// The named fields of the open call (page=, port=, file= and the attribute
// defaults) are gathered while the line is read and placed into int_in
// once every field is known, behind the words that int= lists
// (open_field_reader.h).
#include <string>
#include <utility>

#include "call_lookup.h"
#include "call_names.h"
#include "call_script.h"
#include "common_lines.h"
#include "field_lists.h"
#include "line_fault.h"
#include "line_fields.h"
#include "line_split.h"
#include "open_field_reader.h"
#include "quoted_text.h"
#include "script_number.h"

namespace psdrv::script {
namespace {

// The call token: a number or a name.
// A name is looked up before the token is searched for '=', which no name
// holds.
bool read_call(std::string_view token, ScriptCall& call, bool& sub_from_name, LineFault& fault) {
  const char first = token[0];
  const bool number = (first >= '0' && first <= '9') || first == '-';
  const CallName* entry = number ? nullptr : look_up_call_name(token);
  if (entry == nullptr && token.find('=') != std::string_view::npos) {
    return fail(fault, "expected a call name or opcode before the field " + quoted(token));
  }
  if (number) {
    const std::optional<std::int16_t> opcode = word_in(token, fault);
    if (!opcode) {
      fault.message = "the opcode: " + fault.message;
      return false;
    }
    call.opcode = *opcode;
    return true;
  }
  if (entry == nullptr) {
    std::string message = "unknown call " + quoted(token);
    if (const CallName* near = nearest_call_name(token)) {
      message += "; did you mean ";
      message += near->name;
      message += '?';
    }
    return fail(fault, std::move(message));
  }
  call.opcode = entry->opcode;
  call.sub_function = entry->sub_function;
  sub_from_name = entry->has_sub_function;
  return true;
}

bool read_sub(std::string_view value, LineFields& line, LineFault& fault) {
  if (line.sub_from_name) {
    return fail(fault, "cannot be given with " + quoted(line.call_token) +
                           ", whose name sets the sub-function");
  }
  const std::optional<std::int16_t> sub = word_in(value, fault);
  if (sub) line.call.sub_function = *sub;
  return sub.has_value();
}

// The strings of the text calls are text, those of the others names.
bool read_int(std::string_view value, LineFields& line, LineFault& fault) {
  line.int_value = value;
  line.int_sub = line.call.sub_function;
  line.int_as_text = is_text_call(line.call.opcode, line.call.sub_function);
  return read_int_items(value, line.int_as_text, line.call.int_in, fault);
}

// int= read again as text, when a sub= behind it made the call a text call.
bool read_int_as_text(LineFields& line, LineFault& fault) {
  if (!line.int_value || line.int_as_text || line.int_sub == line.call.sub_function ||
      !is_text_call(line.call.opcode, line.call.sub_function)) {
    return true;
  }
  line.call.int_in.clear();
  line.int_as_text = true;
  if (read_int_items(*line.int_value, true, line.call.int_in, fault)) return true;
  fault.field = "int";
  return false;
}

bool read_pts(std::string_view value, LineFields& line, LineFault& fault) {
  return read_points(value, line.call.pts_in, fault);
}

bool read_nint(std::string_view value, LineFields& line, LineFault& fault) {
  line.call.int_count = count_in(value, fault);
  return line.call.int_count.has_value();
}

bool read_npts(std::string_view value, LineFields& line, LineFault& fault) {
  line.call.pts_count = count_in(value, fault);
  return line.call.pts_count.has_value();
}

bool read_ctl6(std::string_view value, LineFields& line, LineFault& fault) {
  line.call.handle = word_in(value, fault);
  return line.call.handle.has_value();
}

template <std::size_t kField>
bool read_attribute_field(std::string_view value, LineFields& line, LineFault& fault) {
  return read_attribute(kField, value, line, fault);
}

struct FieldKind {
  std::string_view name;
  bool (*read)(std::string_view value, LineFields& line, LineFault& fault);
};

constexpr FieldKind kFields[] = {
    {"sub", read_sub},
    {"int", read_int},
    {"pts", read_pts},
    {"nint", read_nint},
    {"npts", read_npts},
    {"ctl6", read_ctl6},
    {"page", read_page},
    {"port", read_port},
    {"file", read_file},
    {kAttributeFields[0].name, read_attribute_field<0>},
    {kAttributeFields[1].name, read_attribute_field<1>},
    {kAttributeFields[2].name, read_attribute_field<2>},
    {kAttributeFields[3].name, read_attribute_field<3>},
    {kAttributeFields[4].name, read_attribute_field<4>},
    {kAttributeFields[5].name, read_attribute_field<5>},
};
static_assert(std::size(kAttributeFields) == 6, "a field kind for every attribute field");
static_assert(std::size(kFields) <= 32, "a bit of the seen mask for every field kind");

// The fields a call may have, for the message about a field that is none.
std::string field_choices() {
  std::string text;
  for (const FieldKind& kind : kFields) {
    if (!text.empty()) text += ' ';
    text += kind.name;
    text += '=';
  }
  return text;
}

constexpr std::size_t kNoField = std::size(kFields);

// The field token's kind, or kNoField with the fault for a token that is
// not NAME=VALUE or names no field.
std::size_t field_kind(std::string_view token, std::string_view& value, LineFault& fault) {
  // The '=' of a field is near its start: a loop, not a call of memchr.
  std::size_t eq = 0;
  while (eq < token.size() && token[eq] != '=') ++eq;
  if (eq == token.size() || eq == 0) {
    fail(fault, "expected a field NAME=VALUE, not " + quoted(token), token.data());
    return kNoField;
  }
  const std::string_view key = token.substr(0, eq);
  value = token.substr(eq + 1);
  for (std::size_t kind = 0; kind < std::size(kFields); ++kind) {
    const std::string_view name = kFields[kind].name;
    if (name.size() == key.size() && name[0] == key[0] && name == key) return kind;
  }
  fail(fault,
       "unknown field " + quoted(key) + " (the fields are " + field_choices() +
           "; all but the first six belong to open_workstation)",
       token.data());
  return kNoField;
}

// The call fills what the fields leave empty afresh for every line.
void clear_call(ScriptCall& call, int line_number) {
  call.line = line_number;
  call.opcode = 0;
  call.sub_function = 0;
  call.int_in.clear();
  call.pts_in.clear();
  call.int_count.reset();
  call.pts_count.reset();
  call.handle.reset();
}

bool read_line(const std::vector<std::string_view>& tokens, int line_number, ScriptCall& call,
               LineFault& fault) {
  clear_call(call, line_number);
  LineFields line{call, tokens[0]};
  if (!read_call(tokens[0], call, line.sub_from_name, fault)) return false;

  unsigned seen = 0;  // a bit for each field kind given
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    std::string_view value;
    const std::size_t kind = field_kind(tokens[i], value, fault);
    if (kind == kNoField) return false;
    const std::string_view name = kFields[kind].name;
    if ((seen & (1u << kind)) != 0) {
      fault.field = name;
      return fail(fault, "given twice", tokens[i].data());
    }
    seen |= 1u << kind;
    if (!kFields[kind].read(value, line, fault)) {
      if (fault.field.empty()) fault.field = name;
      return false;
    }
  }
  if (!read_int_as_text(line, fault)) return false;
  if (line.open && !place_open_fields(*line.open, call.int_in, fault)) return false;

  // The counts must cover what is listed: a count below it would silently
  // drop words the script asked for.
  const std::size_t listed_words = call.int_in.size();
  const std::size_t listed_points = call.pts_in.size() / 2;
  if (call.int_count && *call.int_count < listed_words) {
    return fail_field(fault, "nint",
                      std::to_string(*call.int_count) + " is less than the " +
                          std::to_string(listed_words) + " words given");
  }
  if (call.pts_count && *call.pts_count < listed_points) {
    return fail_field(fault, "npts",
                      std::to_string(*call.pts_count) + " is less than the " +
                          std::to_string(listed_points) + " points listed");
  }
  if (listed_words > static_cast<std::size_t>(kCountMax)) {
    return fail_field(fault, "int", "more than 65535 words");
  }
  if (listed_points > static_cast<std::size_t>(kCountMax)) {
    return fail_field(fault, "pts", "more than 65535 points");
  }
  return true;
}

}  // namespace

std::uint16_t ScriptCall::int_in_count() const {
  return int_count ? *int_count : static_cast<std::uint16_t>(int_in.size());
}

std::uint16_t ScriptCall::pts_in_count() const {
  return pts_count ? *pts_count : static_cast<std::uint16_t>(pts_in.size() / 2);
}

bool read_line_generally(std::string_view line, int line_number, ScriptCall& call,
                         std::vector<std::string_view>& tokens, std::optional<ScriptError>& error) {
  LineFault fault;
  if (split_line(line, tokens, fault)) {
    if (tokens.empty()) return false;
    if (read_line(tokens, line_number, call, fault)) return true;
  }
  error = ScriptError{line_number, describe(fault, line)};
  return false;
}

// The common lines in one pass; the others, and every fault, the general way.
bool ScriptLineReader::read(std::string_view line, int line_number, ScriptCall& call,
                            std::optional<ScriptError>& error) {
  if (read_common_line(line, line_number, call)) return true;
  return read_line_generally(line, line_number, call, tokens_, error);
}

bool ScriptLineReader::check(std::string_view line, int line_number, ScriptCall& call,
                             std::optional<ScriptError>& error) {
  if (check_common_line(line, line_number, call)) return true;
  return read_line_generally(line, line_number, call, tokens_, error);
}

}  // namespace psdrv::script
