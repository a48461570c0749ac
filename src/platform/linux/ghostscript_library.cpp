/*
 * Resolves Ghostscript's entry points by name at run time into one table of function pointers. The
 * cached entry point calls the loader once, and the loader passes each symbol through a lookup
 * helper that stops at the first failure. The reason travels back through the error string.
 */
#include "platform/linux/ghostscript_library.h"

#include <dlfcn.h>

namespace psdrv {
namespace {

// Function is deduced from the field passed in, so the cast takes its type from iapi.h.
template <typename Function>
bool find(void* handle, const char* name, Function& function, std::string& error) {
  function = reinterpret_cast<Function>(::dlsym(handle, name));
  if (function != nullptr) return true;
  error = std::string("it has no function ") + name;
  return false;
}

}  // namespace

const GhostscriptLibrary* load_ghostscript_library(const char* file_name, std::string& error) {
  // Never unloaded: Ghostscript keeps state of its own for the process.
  void* handle = ::dlopen(file_name, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // dlerror clears its message when read, so it is called once and kept.
    const char* reason = ::dlerror();
    error = reason != nullptr ? reason : "it could not be loaded";
    return nullptr;
  }
  // Every successful call refills and returns this same table, so pointers from earlier calls see
  // the newest library.
  static GhostscriptLibrary found;
  // Filled aside, so a missing function leaves the shared table untouched.
  GhostscriptLibrary library{};
  if (!find(handle, "gsapi_new_instance", library.new_instance, error) ||
      !find(handle, "gsapi_delete_instance", library.delete_instance, error) ||
      !find(handle, "gsapi_set_stdio_with_handle", library.set_stdio_with_handle, error) ||
      !find(handle, "gsapi_set_arg_encoding", library.set_arg_encoding, error) ||
      !find(handle, "gsapi_init_with_args", library.init_with_args, error) ||
      !find(handle, "gsapi_run_string_begin", library.run_string_begin, error) ||
      !find(handle, "gsapi_run_string_continue", library.run_string_continue, error) ||
      !find(handle, "gsapi_run_string_end", library.run_string_end, error) ||
      !find(handle, "gsapi_exit", library.exit, error)) {
    return nullptr;
  }
  found = library;
  return &found;
}

const GhostscriptLibrary* ghostscript_library(std::string& error) {
  struct Loaded {
    const GhostscriptLibrary* library = nullptr;
    std::string reason;
  };
  // A failure is cached too: later calls repeat its reason without another try.
  static const Loaded loaded = [] {
    Loaded result;
    result.library = load_ghostscript_library(PSDRV_GS_SONAME, result.reason);
    return result;
  }();
  if (loaded.library == nullptr) {
    error = std::string("Ghostscript's library ") + PSDRV_GS_SONAME + " cannot be loaded: " + loaded.reason;
  }
  return loaded.library;
}

}  // namespace psdrv
