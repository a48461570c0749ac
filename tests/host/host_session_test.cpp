// The session inside the program: the driver reaches its own files through
// drive C, which the host maps onto the driver directory.
#include "host_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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
  EXPECT_FALSE(session.run(script::parse_script("0\n").calls, nullptr).output_off);
  EXPECT_EQ(alert_error(kAlertCannotCreateFile), 1);
  return report.str();
}

TEST(HostSession, DriverReadsItsErrorStringsFromDriveC) {
  const std::string shown = alert_shown_with_driver_dir(PSDRV_SOURCE_DIR "/driver");
  EXPECT_NE(shown.find("psdrv: printer alert"), std::string::npos) << shown;
  EXPECT_EQ(shown.find(kFallbackLine), std::string::npos) << shown;
}

// A driver directory with the preamble and nothing else.
std::string preamble_only_dir() {
  char pattern[] = "/tmp/psdrv_empty_driver_XXXXXX";
  const char* dir = mkdtemp(pattern);
  EXPECT_NE(dir, nullptr);
  if (dir == nullptr) return "/nonexistent";
  for (const char* name : {"ps1.pre", "ps2.pre"}) std::ofstream(std::string(dir) + "/" + name) << "%\n";
  return dir;
}

TEST(HostSession, WithoutErrorStringsTheFallbackIsShown) {
  const std::string dir = preamble_only_dir();
  const std::string shown = alert_shown_with_driver_dir(dir);
  std::filesystem::remove_all(dir);
  EXPECT_NE(shown.find(kFallbackLine), std::string::npos) << shown;
  EXPECT_NE(shown.find("[1] Abort  (default)"), std::string::npos) << shown;
}

// The driver would write documents that print only a notice.
TEST(HostSession, RefusesADriverDirectoryWithoutThePreamble) {
  const std::string dir = preamble_only_dir();
  for (const char* missing : {"ps1.pre", "ps2.pre"}) {
    std::filesystem::remove(dir + "/" + missing);
    Options options;
    std::ostringstream report;
    TerminalAlerts alerts(report, std::nullopt, "/nonexistent/psdrv-no-tty");
    HostSession session(options, dir, alerts);
    const std::optional<std::string> error = session.start();
    ASSERT_TRUE(error) << missing;
    EXPECT_NE(error->find("PS"), std::string::npos) << *error;
    std::ofstream(dir + "/" + missing) << "%\n";
  }
  std::filesystem::remove_all(dir);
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
