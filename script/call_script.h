// The call script: one workstation call per line, checked as a whole before
// the first call is made.
//
//   # comment                       '#' outside a string starts a comment
//   OP [FIELD ...]                  OP: a number or a call name (psdrv --list-calls)
//
// Fields: sub=N (control[5]), int=ITEMS (int_in), pts=X,Y,... (pts_in),
// nint=N and npts=N (control[3] and control[1], with the arrays made that
// long), ctl6=N (the handle word passed in). ITEMS are numbers and
// double-quoted strings, separated by commas; a string gives one word per
// character and knows the escapes \\ \" \n \r \t \xHH. Numbers are decimal
// or 0x hexadecimal, from -32768 to 65535, and are kept as 16 bits.
//
// The open call also takes named fields (open_fields.h): page=, port=,
// file=, line_type=, marker_type=, face=, fill_interior=, fill_style= and
// fill_colour=. Each fills its words of int_in, which int= may then not
// list; int= gives the words from [0] on, the named fields those behind
// them, and words that neither gives take the words that give the driver's
// defaults. A line with a named field has at least 12 words, so that the
// page and port word is always the script's.
//
// A fault's message says where it is: "field int=, item 12 (word [11]):
// 70000 is out of range (-32768 to 65535)", "field int=, column 17:
// unknown escape '\q' in a string", "column 3: unknown field 'foo' ...".
// Items count from 1, a string as one; columns are bytes of the line,
// from 1.
//
// A script of any size is read in large blocks, one line at a time
// (ScriptReader): what is held is one block and the line being read, never
// the script. psdrv reads a script twice, once to check every line and once
// to make the calls.
//
// The reader's parts: line_split.h cuts a line into tokens,
// script_line_reader.cpp reads the call token and the fields,
// field_lists.h the lists of int= and pts=, open_field_reader.h the open
// call's named fields, script_number.h the numbers, and line_fault.h keeps
// what a part knows of a fault for its message. Nothing throws: a faulty
// line is a ScriptError.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "recording_notes.h"

namespace psdrv::script {

// One call as the script gives it.
struct ScriptCall {
  int line = 0;                            // 1-based line of the script
  std::int16_t opcode = 0;                 // control[0]
  std::int16_t sub_function = 0;           // control[5]
  std::vector<std::int16_t> int_in;        // the words listed
  std::vector<std::int16_t> pts_in;        // the points listed, as x, y words
  std::optional<std::uint16_t> int_count;  // nint=, at least int_in.size()
  std::optional<std::uint16_t> pts_count;  // npts=, at least pts_in.size() / 2
  std::optional<std::int16_t> handle;      // ctl6=

  // The counts that go into control[3] and control[1]: nint/npts when
  // given, else what is listed.
  std::uint16_t int_in_count() const;
  std::uint16_t pts_in_count() const;
};

struct ScriptError {
  int line = 0;
  std::string message;
};

// Where calls come from, one at a time: the next call into call, which
// keeps the capacity of its arrays from call to call; false when there is
// none.
class CallSource {
 public:
  virtual bool next(ScriptCall& call) = 0;

 protected:
  ~CallSource() = default;
};

// Reads the lines of a script into calls. It keeps the tokens of the line
// it reads, so that no line costs an allocation once the first few are read.
class ScriptLineReader {
 public:
  // Reads one line (without its line feed). Returns true when the line
  // holds a call, false for a blank or comment line and for a fault, which
  // then fills error.
  bool read(std::string_view line, int line_number, ScriptCall& call,
            std::optional<ScriptError>& error);

  // As read, for a reading that only checks lines: the same lines hold a
  // call or a fault, and the call is the same, but its int_in and pts_in
  // may be left empty.
  bool check(std::string_view line, int line_number, ScriptCall& call,
             std::optional<ScriptError>& error);

 private:
  std::vector<std::string_view> tokens_;
};

// The calls of a script read from a stream, one at a time.
class ScriptReader final : public CallSource {
 public:
  // copy: where every byte read is also written (standard input spooled to
  // a file for the second reading); none: nowhere.
  explicit ScriptReader(std::istream& in, std::ostream* copy = nullptr);

  // The next call, into call; false at the end of the script, at its first
  // fault (error()) and when the stream or the copy fails (read_failed(),
  // copy_failed()). Lines end with LF; a CR is a blank like any other.
  bool next(ScriptCall& call) override;

  // Keeps the option notes of a recording (recording_notes.h) that the
  // reading passes, in notes; none are kept unless asked.
  void keep_option_notes(std::vector<OptionNote>& notes) { notes_ = &notes; }

  // Checks the lines rather than reading them (ScriptLineReader::check):
  // the calls, faults and counts are the same, the calls' words may be
  // left out. For a first reading that only checks the script, which then
  // costs less than the reading that makes the calls.
  void check_only() { check_only_ = true; }

  const std::optional<ScriptError>& error() const { return error_; }
  bool read_failed() const { return read_failed_; }
  bool copy_failed() const { return copy_failed_; }
  int calls() const { return calls_; }

 private:
  bool next_line(std::string_view& line);
  bool fill();

  std::istream& in_;
  std::ostream* copy_;
  ScriptLineReader lines_;
  std::vector<char> block_;
  std::size_t at_ = 0;    // the next unread byte of block_
  std::size_t size_ = 0;  // valid bytes in block_
  bool at_end_ = false;   // the stream has nothing more
  std::string long_line_; // a line that runs over the end of a block
  int line_number_ = 0;
  int calls_ = 0;
  std::optional<ScriptError> error_;
  bool read_failed_ = false;
  bool copy_failed_ = false;
  std::vector<OptionNote>* notes_ = nullptr;
  bool check_only_ = false;
};

// The calls of a second reading of a script, as many as the first reading
// counted: a script that changed in between makes no call that the check
// did not count.
class CheckedCalls final : public CallSource {
 public:
  CheckedCalls(ScriptReader& reader, int count) : reader_(reader), left_(count) {}
  bool next(ScriptCall& call) override;
  // The fault the second reading met, if any.
  const std::optional<ScriptError>& error() const { return reader_.error(); }
  // True when the second reading gave other calls than the first counted:
  // fewer, a fault, a failed read, or more (read here).
  bool differed();

 private:
  ScriptReader& reader_;
  int left_;
};

// One line handed over on its own, as a host that makes calls by their
// script lines gives it: the call, or the message of its fault ("field
// int=, item 3 (word [2]): ..."), also for text that holds no call (blank
// or a comment) or more than one line. The call's line is 1.
std::optional<std::string> read_script_line(std::string_view text, ScriptCall& call);

// A whole script in memory, for tests and small tools. Lines end with LF.
struct ParsedScript {
  std::vector<ScriptCall> calls;
  std::optional<ScriptError> error;  // set: the script is not run at all
};
ParsedScript parse_script(std::string_view text);

// "NAME:LINE: MESSAGE", the form of every script error on standard error.
std::string format_script_error(std::string_view source_name, const ScriptError& error);

// A script number: decimal with an optional '-', or 0x/0X hexadecimal,
// within [min, max]. Empty when the text is not such a number.
std::optional<long> parse_script_number(std::string_view text, long min, long max);

}  // namespace psdrv::script
