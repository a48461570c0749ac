// Looks up every alert number in an arbitrary error string file, and checks
// each alert the host is shown against a model of the file: entry N is what
// stands between the (N+1)-th and the (N+2)-th tilde, without its bytes
// below 20h; its first character is the default button and the rest the
// text. An entry that is missing, not closed, empty or longer than 255
// characters gives the built-in alert instead.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "fuzz_platform.h"
#include "output/alerts.h"
#include "support/error_entries.h"

namespace {

struct Expected {
  std::int16_t button = 1;
  std::string text = psdrv::kAlertTextFallback;
};

Expected model(const std::string& file, int number) {
  const std::optional<std::string> entry = psdrv::test::error_entry(file, number);
  if (!entry || entry->size() > 255) return {};
  const std::string& text = *entry;
  return {static_cast<std::int16_t>(static_cast<std::uint8_t>(text[0]) - '0'), text.substr(1)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  psdrv::fuzz::FuzzPlatform platform;
  platform.files.add_file("C:\\PRTRERR.STR", file);
  platform.install();
  for (int number = 0; number <= 12; ++number) {
    psdrv::alert_error(number);
    const Expected expected = model(file, number);
    const psdrv::SimAlerts::Shown& shown = platform.alerts.shown.back();
    if (shown.text != expected.text || shown.default_button != expected.button) {
      std::fprintf(stderr, "error strings fuzz: alert %d shows \"%s\" (button %d), the file says \"%s\" (button %d)\n",
                   number, shown.text.c_str(), shown.default_button, expected.text.c_str(), expected.button);
      std::abort();
    }
  }
  return 0;
}
