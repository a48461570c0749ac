// The lines that nearly every script is made of, read in one pass: a call's
// name and its int= and pts= fields, each at most once, their items plain
// decimals and strings. Splitting such a line into tokens first and then
// reading each token would look at every byte of its strings twice; here
// each field is read where it stands, up to the blank that ends it.
//
// Whatever is not such a line (a numeric opcode, another field, hexadecimal
// or a sign where the fast readings take none, a comment inside a token)
// and every faulty line is left to the general reading (ScriptLineReader),
// which then reads the line from its start and says what is wrong: a
// common line gives exactly the call the general reading gives, and no
// message is ever made here.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "call_script.h"

namespace psdrv::script {

// Reads line into call and returns true when it is a common line holding
// a call; false, with call to be read again by the general reading, for
// any other line.
bool read_common_line(std::string_view line, int line_number, ScriptCall& call);

// As read_common_line, for a check: the same lines are taken and refused,
// and the call is the same but for its words, which are counted, not kept
// (int_in and pts_in are left empty).
bool check_common_line(std::string_view line, int line_number, ScriptCall& call);

// The general reading alone, as ScriptLineReader::read gives it, for the
// checks that both readings agree; tokens is its room for a line's tokens.
bool read_line_generally(std::string_view line, int line_number, ScriptCall& call,
                         std::vector<std::string_view>& tokens, std::optional<ScriptError>& error);

}  // namespace psdrv::script
