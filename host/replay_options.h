// psdrv --replay: the options that a recording notes at its top (the
// "# option:" lines before its first call, as the C library's recorder
// writes a host's drives, ports and port index) become psdrv's, as if they
// stood on the command line before the user's own. Only the options a
// recording notes are taken, never a port that starts a command or would
// empty a file that holds data, and none that the command line gives
// itself; psdrv says what it took and what it
// left, with the script's line.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "options.h"
#include "recording_notes.h"

namespace psdrv::host {

// Takes the notes into options, which argv (psdrv's command line) gave,
// and says on err what it took and left. Returns a usage error, with
// options as they were, when a noted option has a value psdrv refuses.
std::optional<std::string> take_noted_options(const std::vector<script::OptionNote>& notes,
                                              const std::string& script_name, int argc,
                                              const char* const* argv, Options& options,
                                              std::ostream& err);

}  // namespace psdrv::host
