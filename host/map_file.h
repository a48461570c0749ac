// psdrv --map FILE: the document map of the run written as text
// (map_text.h) once the calls are done. FILE is replaced; '-' is the
// standard output. Never a file the run wrote (its documents, a port's
// file), the script itself, or a file the driver read or reads (the
// preamble, an included file): such a name is refused and nothing is
// written.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "document_map.h"

namespace psdrv::host {

struct MapFile {
  std::string name;                                    // the file, or "-"
  std::string script_path;                             // the script ("-": standard input)
  std::string script_name;                             // the script as messages show it
  std::function<bool(const std::string&)> run_wrote;   // whether the run wrote this file
  // Admits a descriptor just opened for writing; the reason when it is one
  // of the files the driver reads or has read.
  std::function<std::optional<std::string>(int fd)> admit;
};

// Writes the map; the reason, when it could not be written.
std::optional<std::string> write_map_file(const MapFile& file, const DocumentMap& map,
                                          std::ostream& standard_output);

}  // namespace psdrv::host
