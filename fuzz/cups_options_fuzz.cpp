// The options of a CUPS job, as any client may send them, read by the
// filter: every option has a name, the page chosen is one that psdrv's
// --page takes, and what the job's log is told of them is escaped. The same
// text as a COPIES argument gives a number that --copies takes, or none.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "job_options.h"
#include "page_choice.h"

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

bool printable(const std::string& text) {
  for (const char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<psdrv::cups::JobOption> options = psdrv::cups::parse_job_options(text);
  for (const psdrv::cups::JobOption& option : options) {
    check(!option.name.empty(), "an option without a name");
    check(option.name.find_first_of(" \t\n=") == std::string::npos, "a name with a blank or '='");
  }
  const psdrv::cups::JobChoices choices = psdrv::cups::job_choices(options);
  if (!choices.page.empty()) {
    check(psdrv::host::read_page_choice(choices.page).page.has_value(), "a page that --page refuses");
    check(choices.page[0] >= 'a' && choices.page[0] <= 'z', "a page that is no name");
  }
  for (const std::string& note : choices.notes) check(printable(note), "a note with an unescaped byte");
  if (const std::optional<int> copies = psdrv::cups::read_copies(text)) {
    check(*copies >= 1 && *copies <= 32767, "copies that --copies refuses");
  }
  return 0;
}
