// The session inside the program: the driver reaches its own files through
// drive C, which the host maps onto the driver directory.
#include "host_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "call_script.h"
#include "options.h"
#include "output/alerts.h"
#include "terminal_alerts.h"

namespace psdrv::host {
namespace {

constexpr char kFallbackLine[] = "Unable to process the error string file.";

// Makes one call so that the driver has the directory block, then raises the
// alert of "output file cannot be created" and returns what was shown.
std::string alert_shown_with_driver_dir(const std::string& driver_dir) {
  Options options;
  std::ostringstream report;
  TerminalAlerts alerts(report, std::int16_t{1}, "/nonexistent/psdrv-no-tty");
  HostSession session(options, driver_dir, alerts);
  EXPECT_FALSE(session.start());
  EXPECT_FALSE(session.run(parse_script("0\n").calls, nullptr));
  EXPECT_EQ(alert_error(kAlertCannotCreateFile), 1);
  return report.str();
}

TEST(HostSession, DriverReadsItsErrorStringsFromDriveC) {
  const std::string shown = alert_shown_with_driver_dir(PSDRV_SOURCE_DIR "/driver");
  EXPECT_NE(shown.find("psdrv: printer alert"), std::string::npos) << shown;
  EXPECT_EQ(shown.find(kFallbackLine), std::string::npos) << shown;
}

TEST(HostSession, WithoutErrorStringsTheFallbackIsShown) {
  char pattern[] = "/tmp/psdrv_empty_driver_XXXXXX";
  const char* empty_dir = mkdtemp(pattern);
  ASSERT_NE(empty_dir, nullptr);
  const std::string shown = alert_shown_with_driver_dir(empty_dir);
  std::filesystem::remove_all(empty_dir);
  EXPECT_NE(shown.find(kFallbackLine), std::string::npos) << shown;
  EXPECT_NE(shown.find("[1] Abort  (default)"), std::string::npos) << shown;
}

TEST(HostSession, RefusesADriveThatIsNotADirectory) {
  Options options;
  options.drives.push_back({'D', "/nonexistent/psdrv"});
  std::ostringstream report;
  TerminalAlerts alerts(report, std::nullopt, "/nonexistent/psdrv-no-tty");
  HostSession session(options, PSDRV_SOURCE_DIR "/driver", alerts);
  const std::optional<std::string> error = session.start();
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("drive D"), std::string::npos) << *error;
}

}  // namespace
}  // namespace psdrv::host
