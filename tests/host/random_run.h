// Random but well-formed runs of psdrv, for the property that no call stream
// makes a document that stops a printer. A run is a directory that holds a
// driver directory (the shipped preamble and error strings, and maybe a
// configuration, outline fonts and font information files), image files,
// drawings to include, and a call script of one to three documents that
// uses every call the driver has: every opcode, escape and primitive, with
// fields drawn from their ranges and beyond them, several pages, before and
// after the prolog. The same seed always makes the same run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace psdrv::host {

struct RandomRun {
  std::string script;                  // the call script
  std::vector<std::string> options;    // psdrv's options: the driver directory and drives
  std::vector<std::string> documents;  // the documents written, relative to the directory
  std::string summary;                 // what the run holds, for a failure message
};

// Makes the files of a run in dir (which must exist and be empty but for
// what the caller keeps there) and returns its script.
RandomRun make_random_run(std::uint32_t seed, const std::filesystem::path& dir);

// The seeds to run: "FIRST-LAST" or "COUNT" (from 0) in the environment
// variable PSDRV_RANDOM_RUNS, else 0 to default_count - 1.
std::vector<std::uint32_t> random_run_seeds(std::uint32_t default_count);

}  // namespace psdrv::host
