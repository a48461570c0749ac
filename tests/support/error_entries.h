// Entries of an error string file as the driver takes them, for tests that
// check an alert against the shipped PRTRERR.STR rather than a copy of it.
#pragma once

#include <optional>
#include <string>

namespace psdrv::test {

// Entry number of the file's text: what stands between the (number+1)-th
// and the (number+2)-th tilde, without its bytes below 20h; the default
// button digit first, then the alert string. Empty when there is none.
std::optional<std::string> error_entry(const std::string& file, int number);

}  // namespace psdrv::test
