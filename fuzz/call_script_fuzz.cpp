// The call-script language: the reader on arbitrary text, the writer (the
// recorder's) on arbitrary calls, and the open call's named fields on lines
// made of their names and values. Whatever the input:
//
//   - the stream reader, the reader of a whole text and the reader of one
//     line agree on every call and fault, and a fault's message shows no
//     byte outside printable ASCII (outside text reaches a terminal only
//     escaped);
//   - the stream reader that only checks (psdrv's first reading) finds the
//     same calls, but for their words, and the same fault; a line that the
//     reading of the common lines takes in one pass reads as the same call
//     the general way;
//   - a call written and read back is the same call: every call the reader
//     accepts, every call the writer is handed whose counts cover its words
//     (as a host's calls do), and every named open call; a written line is
//     one line;
//   - a named open call's words hold the page and port word.
//
// The input is read three ways: as a script; from its end backwards as the
// words of one call; and as choices of named fields for an open line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "call_names.h"
#include "call_script.h"
#include "call_script_writer.h"
#include "common_lines.h"
#include "core/open_call.h"
#include "open_fields.h"
#include "papers.h"

namespace {

using psdrv::script::ScriptCall;

[[noreturn]] void fuzz_fail(const char* what, const std::string& line) {
  std::fprintf(stderr, "fuzz check: %s: %.300s\n", what, line.c_str());
  std::abort();
}

void check(bool ok, const char* what, const std::string& line) {
  if (!ok) fuzz_fail(what, line);
}

bool same_call(const ScriptCall& a, const ScriptCall& b) {
  return a.opcode == b.opcode && a.sub_function == b.sub_function && a.int_in == b.int_in &&
         a.pts_in == b.pts_in && a.int_count == b.int_count && a.pts_count == b.pts_count &&
         a.handle == b.handle;
}

void check_message(const std::string& message) {
  for (const char c : message) {
    const auto byte = static_cast<unsigned char>(c);
    check(byte >= 0x20 && byte < 0x7F, "a message byte outside printable ASCII", message);
  }
}

// Written and read back, the call is the same, and its line is one line.
void check_round_trip(const ScriptCall& call) {
  const std::string line = psdrv::script::format_script_line(call);
  check(line.find('\n') == std::string::npos, "a written call holds a line feed", line);
  ScriptCall back;
  if (const std::optional<std::string> error = psdrv::script::read_script_line(line, back)) {
    fuzz_fail(("a written call does not read back: " + *error).c_str(), line);
  }
  check(same_call(call, back), "a written call reads back as another call", line);
}

// The script three ways: from a stream in blocks, whole, and line by line.
void read_as_script(std::string_view text) {
  const psdrv::script::ParsedScript whole = psdrv::script::parse_script(text);
  std::istringstream in{std::string(text)};
  psdrv::script::ScriptReader reader(in);
  std::vector<ScriptCall> streamed;
  for (ScriptCall call; reader.next(call);) streamed.push_back(call);
  const std::string shown(text.substr(0, 300));
  check(reader.error().has_value() == whole.error.has_value(), "the readers disagree on a fault", shown);
  if (whole.error) {
    check(reader.error()->line == whole.error->line && reader.error()->message == whole.error->message,
          "the readers give other faults", shown);
    check_message(whole.error->message);
    check(whole.calls.empty(), "a faulty script has calls", shown);
  } else {
    check(streamed.size() == whole.calls.size(), "the readers read other calls", shown);
    for (std::size_t i = 0; i < streamed.size(); ++i) {
      check(same_call(streamed[i], whole.calls[i]) && streamed[i].line == whole.calls[i].line,
            "the readers read another call", shown);
    }
  }

  // The check of psdrv's first reading: the same calls but for their
  // words, the same fault.
  std::istringstream again{std::string(text)};
  psdrv::script::ScriptReader checker(again);
  checker.check_only();
  std::size_t checked = 0;
  for (ScriptCall call; checker.next(call); ++checked) {
    check(checked < streamed.size(), "the check finds more calls", shown);
    const ScriptCall& read = streamed[checked];
    check(call.line == read.line && call.opcode == read.opcode &&
              call.sub_function == read.sub_function && call.int_count == read.int_count &&
              call.pts_count == read.pts_count && call.handle == read.handle,
          "the check finds another call", shown);
  }
  check(checked == streamed.size(), "the check finds fewer calls", shown);
  check(checker.error().has_value() == reader.error().has_value() &&
            (!checker.error() || (checker.error()->line == reader.error()->line &&
                                  checker.error()->message == reader.error()->message)),
        "the check finds another fault", shown);

  // Each line on its own, up to the first fault.
  std::size_t at = 0;
  std::size_t call_index = 0;
  int line_number = 0;
  bool faulty = false;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    ++line_number;
    ScriptCall call;
    const std::optional<std::string> error = psdrv::script::read_script_line(line, call);
    ScriptCall common;
    if (psdrv::script::read_common_line(line, line_number, common)) {
      ScriptCall general;
      std::vector<std::string_view> tokens;
      std::optional<psdrv::script::ScriptError> general_error;
      check(psdrv::script::read_line_generally(line, line_number, general, tokens, general_error) &&
                same_call(common, general) && common.line == general.line,
            "a common line reads as another call the general way", std::string(line));
    }
    if (!error) {
      if (call_index < streamed.size()) {
        check(same_call(call, streamed[call_index]) && streamed[call_index].line == line_number,
              "a line on its own reads as another call", std::string(line));
      }
      ++call_index;
      check_round_trip(call);
    } else if (*error != "the line holds no call") {
      check_message(*error);
      check(whole.error && whole.error->line == line_number && whole.error->message == *error,
            "a line on its own has another fault", std::string(line));
      faulty = true;
      break;
    }
    if (end == text.size()) break;
    at = end + 1;
  }
  check(faulty == whole.error.has_value(), "a fault of the script is no line's", shown);
}

// Bytes taken one at a time from the end of the input.
class Bytes {
 public:
  explicit Bytes(std::string_view data) : data_(data) {}
  std::uint8_t next() {
    if (data_.empty()) return 0;
    const auto byte = static_cast<std::uint8_t>(data_.back());
    data_.remove_suffix(1);
    return byte;
  }
  std::int16_t word() {
    const unsigned high = next();
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(high << 8 | next()));
  }
  // A word near text more often than not: characters, codes from 80h on.
  std::int16_t text_word() {
    const std::uint8_t kind = next();
    if (kind < 96) return static_cast<std::int16_t>(0x20 + kind % 95);
    if (kind < 160) return static_cast<std::int16_t>(0x80 + next() % 128);
    return word();
  }
  bool empty() const { return data_.empty(); }

 private:
  std::string_view data_;
};

// One call of the writer's, as a host would make it: counts at least the
// words given.
void write_a_call(std::string_view data) {
  Bytes bytes(data);
  const auto& names = psdrv::script::call_names();
  ScriptCall call;
  const std::uint8_t pick = bytes.next();
  if (pick < names.size()) {
    call.opcode = names[pick].opcode;
    call.sub_function = names[pick].has_sub_function ? names[pick].sub_function : 0;
    if ((bytes.next() & 3) == 0) call.sub_function = bytes.word();
  } else {
    call.opcode = bytes.word();
    call.sub_function = bytes.word();
  }
  const std::size_t words = bytes.next() % 140;
  for (std::size_t i = 0; i < words && !bytes.empty(); ++i) call.int_in.push_back(bytes.text_word());
  const std::size_t points = bytes.next() % 40;
  for (std::size_t i = 0; i < points && !bytes.empty(); ++i) {
    call.pts_in.push_back(bytes.word());
    call.pts_in.push_back(bytes.word());
  }
  const std::uint8_t flags = bytes.next();
  if (flags & 1) call.int_count = static_cast<std::uint16_t>(call.int_in.size() + bytes.next());
  if (flags & 2) call.pts_count = static_cast<std::uint16_t>(call.pts_in.size() / 2 + static_cast<std::uint16_t>(bytes.word()) % 3000);
  if (flags & 4) call.handle = bytes.word();
  check_round_trip(call);
}

// An open line of named fields, chosen by the input, some of them wrong.
void read_a_named_open(std::string_view data) {
  Bytes bytes(data);
  std::string line = "open_workstation";
  const auto papers = psdrv::script::papers();
  const char* const ports[] = {"file", "interpreter", "header", "COM1", "lpt3", "COM5", "LPT0", "x"};
  const char* const files[] = {"OUT.PS", "\"A B.PS\"", "\"\"", "C:\\D\\E.PS", "\"\\x00\"", "Café.PS"};
  const std::uint8_t count = bytes.next() % 8;
  for (std::uint8_t i = 0; i < count; ++i) {
    const std::uint8_t kind = bytes.next();
    const std::uint8_t value = bytes.next();
    switch (kind % 8) {
      case 0: {
        const auto& paper = papers[value % papers.size()];
        std::string name(paper.name);
        if (value & 0x80) name[0] = static_cast<char>(name[0] & ~0x20);
        line += " page=" + name;
        break;
      }
      case 1: line += " page=" + std::to_string(value % 70); break;
      case 2: line += " page=" + std::to_string(bytes.word() % 11000) + "x" + std::to_string(bytes.word() % 11000); break;
      case 3: line += std::string(" port=") + ports[value % std::size(ports)]; break;
      case 4: line += std::string(" file=") + files[value % std::size(files)]; break;
      case 5: {
        const auto& field = psdrv::script::kAttributeFields[value % std::size(psdrv::script::kAttributeFields)];
        line += " " + std::string(field.name) + "=";
        if (!field.values.empty() && (bytes.next() & 1)) {
          line += field.values[bytes.next() % field.values.size()].name;
        } else {
          line += std::to_string(static_cast<int>(bytes.next() % 30) - 2);
        }
        break;
      }
      case 6: {
        line += " int=";
        const std::uint8_t listed = value % 20;
        for (std::uint8_t k = 0; k < listed; ++k) line += (k == 0 ? "" : ",") + std::to_string(bytes.next());
        break;
      }
      default: line += " nint=" + std::to_string(value); break;
    }
  }
  ScriptCall call;
  if (const std::optional<std::string> error = psdrv::script::read_script_line(line, call)) {
    check_message(*error);
    return;
  }
  const bool named = line.find('=') != std::string::npos &&
                     (line.find(" page=") != std::string::npos || line.find(" port=") != std::string::npos ||
                      line.find(" file=") != std::string::npos || line.find("_type=") != std::string::npos ||
                      line.find(" face=") != std::string::npos || line.find(" fill_") != std::string::npos);
  if (named) check(call.int_in.size() > psdrv::kOpenPageWord, "a named open without its page word", line);
  check_round_trip(call);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  read_as_script(text);
  write_a_call(text);
  read_a_named_open(text);
  return 0;
}
