// Temporary files and directories of the Linux host: where they go ($TMPDIR,
// else /tmp), directories of a job's own and the environment of a child
// that works in one, and files without a name, which nothing can leave
// behind however the process ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace psdrv {

// $TMPDIR when it names something, else /tmp.
std::string temp_directory();

// A new directory of our own in temp_directory(), named prefix and six
// random characters; its path, or "" when none can be made (errno says
// why).
std::string make_temp_directory(std::string_view prefix);

// This process's environment for a child whose temporary directory is
// dir: TMPDIR names it, and TEMP and TMP, which would name another, are
// left out.
std::vector<std::string> environment_with_temp_directory(const std::string& dir);

// A new file without a name in temp_directory(), open for reading and
// writing; its descriptor, or -1 (errno says why). Where the file system
// cannot make an unnamed file, one named prefix and six random characters
// is made and unlinked at once.
int make_unnamed_temp_file(std::string_view prefix);

}  // namespace psdrv
