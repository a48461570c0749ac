#include "interpreter_output.h"

namespace psdrv::host {
namespace {

// Ghostscript's names of its standard output and error (with whatever
// follows, "%stdout%"), the system's and the terminal, and the directories
// of the process's descriptors, whichever number follows.
constexpr std::string_view kGhostscriptStreams[] = {"%stdout", "%stderr"};
constexpr std::string_view kSystemStreams[] = {"/dev/stdout", "/dev/stderr", "/dev/stdin",
                                               "/dev/tty"};
constexpr std::string_view kDescriptorDirs[] = {"/dev/fd/", "/proc/self/fd/",
                                                "/proc/thread-self/fd/"};

}  // namespace

std::optional<std::string> interpreter_output_refusal(std::string_view file) {
  if (file.empty()) return "it is empty";
  if (file == "-") return "it is the standard output";
  for (const std::string_view name : kGhostscriptStreams) {
    if (file.starts_with(name)) return "it is the standard output or error";
  }
  for (const std::string_view name : kSystemStreams) {
    if (file == name) return "it is the standard output or error";
  }
  for (const std::string_view dir : kDescriptorDirs) {
    if (file.starts_with(dir)) return "it is one of the process's open descriptors";
  }
  // Another process's descriptors, this one's by its number among them.
  if (file.starts_with("/proc/") && file.find("/fd/") != std::string_view::npos) {
    return "it is one of a process's open descriptors";
  }
  return std::nullopt;
}

std::optional<std::string> interpreter_output_command(std::string_view file) {
  if (file.starts_with("|") || file.starts_with("%pipe%")) return "it would start a program";
  return std::nullopt;
}

}  // namespace psdrv::host
