// The session inside the program: the driver reaches its own files through
// drive C, which the host maps onto the driver directory.
#include "host_session.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "call_script.h"
#include "core/call_arrays.h"
#include "core/limits.h"
#include "linux_services.h"
#include "output/out_byte.h"
#include "psdrv_fixture.h"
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

// Once the output is switched off (the user chose Cancel at an alert), the
// document of a port's command is lost: the command's input is closed at
// the end of that call, and a command that neither reads nor ends is given
// a few seconds and then ended with its process group, saying which.
TEST(LinuxServicesCommands, ACommandWhoseDocumentIsLostIsEndedAfterItsGrace) {
  char pattern[] = "/tmp/psdrv_lost_command_XXXXXX";
  const char* made = mkdtemp(pattern);
  ASSERT_NE(made, nullptr);
  const std::string dir = made;
  const std::string command = "echo $$ > '" + dir + "/cmd.pid'; exec sleep 1000";
  LinuxServices services;
  ASSERT_FALSE(services.map_driver_dir(PSDRV_SOURCE_DIR "/driver"));
  ASSERT_FALSE(services.set_parallel_command(1, command));
  std::ostringstream notes;
  services.set_notes(&notes);
  TerminalAlerts alerts(notes, std::int16_t{1}, "/nonexistent/psdrv-no-tty");
  services.load(3, alerts);

  // Open workstation on LPT1, then a line: the command starts.
  std::int16_t control[kControlWords] = {kOpcodeOpenWorkstation, 0, 0, 13, 0, 0, 1};
  std::int16_t int_in[13] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 0, 2, 0};
  std::int16_t pts_in[4] = {300, 300, 2250, 3000};
  std::int16_t int_out[kIntOutWords] = {};
  std::int16_t pts_out[2 * kPtsOutPoints] = {};
  const ParamBlock block{control, int_in, pts_in, int_out, pts_out};
  ASSERT_EQ(services.call(block), 1);
  control[kCtlOpcode] = 6;
  control[kCtlPtsInCount] = 2;
  control[kCtlIntInCount] = 0;
  services.call(block);
  for (int i = 0; i < 500 && !std::filesystem::exists(dir + "/cmd.pid"); ++i) usleep(10 * 1000);
  ASSERT_TRUE(std::filesystem::exists(dir + "/cmd.pid"));

  raise_output_suppressed();
  services.call(block);
  EXPECT_NE(notes.str().find("psdrv: LPT1: the command '" + command +
                             "' stopped reading its input before the end of the output and did "
                             "not end within 5 seconds after its input was closed; psdrv ended "
                             "it and its process group\n"),
            std::string::npos)
      << notes.str();
  std::ifstream pid_file(dir + "/cmd.pid");
  pid_t pid = 0;
  pid_file >> pid;
  EXPECT_GT(pid, 0);
  EXPECT_FALSE(process_runs(pid)) << "the command still runs";
  if (pid > 0 && process_runs(pid)) kill(pid, SIGKILL);  // so that the unload cannot wait for it
  services.unload();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace psdrv::host
