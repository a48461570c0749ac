// The output file of the resident interpreter, as Ghostscript takes it
// (--interpreter-output, psdrv_set_interpreter): it must be a file of its
// own. Ghostscript's own standard output and error carry its messages,
// which the host shows as text, so a document written to either, by
// Ghostscript's name for it or through a name of the process's own
// descriptors, would be mixed into them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace psdrv::host {

// Why file cannot be the interpreter's output ("it is the standard
// output"), or none.
std::optional<std::string> interpreter_output_refusal(std::string_view file);

// Why file would start a program, "|COMMAND" and "%pipe%COMMAND", which
// Ghostscript runs through the shell; or none. Only a user's own command
// line may name one.
std::optional<std::string> interpreter_output_command(std::string_view file);

}  // namespace psdrv::host
