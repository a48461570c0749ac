// Ghostscript's library, loaded the first time a job needs it rather than
// with the program: mapping and relocating it with the sixty libraries it
// pulls in costs every start of psdrv some 7 ms, and only the resident
// interpreter (port type 3) uses it.
#pragma once

#include <ghostscript/iapi.h>

#include <string>

namespace psdrv {

// The functions of the library that the interpreter calls.
struct GhostscriptLibrary {
  decltype(&::gsapi_new_instance) new_instance;
  decltype(&::gsapi_delete_instance) delete_instance;
  decltype(&::gsapi_set_stdio_with_handle) set_stdio_with_handle;
  decltype(&::gsapi_set_arg_encoding) set_arg_encoding;
  decltype(&::gsapi_init_with_args) init_with_args;
  decltype(&::gsapi_run_string_begin) run_string_begin;
  decltype(&::gsapi_run_string_continue) run_string_continue;
  decltype(&::gsapi_run_string_end) run_string_end;
  decltype(&::gsapi_exit) exit;
};

// The library of the name it was built against, loaded on the first call
// and kept for the life of the process; null, with the reason in error,
// when it cannot be loaded or lacks a function.
const GhostscriptLibrary* ghostscript_library(std::string& error);

// The same for a library of the given file name, for the tests.
const GhostscriptLibrary* load_ghostscript_library(const char* file_name, std::string& error);

}  // namespace psdrv
