// The reader's own look-ups of call names and of the calls whose strings
// are text: the same answers as find_call_name and strings_are_text
// (call_names.h), from tables made once from the list of names, so that a
// line does not cost a walk through the whole list.
#pragma once

#include <cstdint>
#include <string_view>

#include "call_names.h"

namespace psdrv::script {

// As find_call_name.
const CallName* look_up_call_name(std::string_view name);

// As strings_are_text.
bool is_text_call(std::int16_t opcode, std::int16_t sub_function);

}  // namespace psdrv::script
