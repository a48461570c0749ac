/*
 * Builds paths and child environments from the process environment, which is read anew on each
 * call, so a changed TMPDIR takes effect at the next one.
 */
#include "platform/linux/temp_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace psdrv {

std::string temp_directory() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && dir[0] != '\0' ? dir : "/tmp";
}

std::string make_temp_directory(std::string_view prefix) {
  std::string pattern = temp_directory() + "/";
  pattern += prefix;
  // mkdtemp needs these six at the end and overwrites them in place, so pattern itself becomes the
  // result.
  pattern += "XXXXXX";
  return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

std::vector<std::string> environment_with_temp_directory(const std::string& dir) {
  constexpr std::string_view kTempVariables[] = {"TMPDIR=", "TEMP=", "TMP="};
  std::vector<std::string> entries;
  for (char** variable = environ; variable != nullptr && *variable != nullptr; ++variable) {
    const std::string_view entry = *variable;
    bool temp = false;
    // The "=" makes the match exact: "TMPDIRS=x" stays, "TMP=x" goes.
    for (const std::string_view name : kTempVariables) temp = temp || entry.starts_with(name);
    if (!temp) entries.emplace_back(entry);
  }
  entries.push_back("TMPDIR=" + dir);
  return entries;
}

int make_unnamed_temp_file(std::string_view prefix) {
  const std::string dir = temp_directory();
  const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // Any failure falls through to the named file, so errno comes from the second attempt.
  if (fd >= 0) return fd;
  std::string path = dir + "/";
  path += prefix;
  path += "XXXXXX";
  const int named = mkostemp(path.data(), O_CLOEXEC);
  // The open descriptor keeps the file alive until it is closed.
  if (named >= 0) ::unlink(path.c_str());
  return named;
}

}  // namespace psdrv
