// psdrv --replay: the options a recording notes at its top are taken, as
// if given before the command line's own; a port that starts a command,
// an option a recording never notes, one noted after the first call and
// one the command line gives itself are left, and psdrv says which.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "psdrv_fixture.h"
#include "recording_notes.h"

namespace psdrv::host {
namespace {

namespace fs = std::filesystem;

class Replay : public PsdrvBinary {
 protected:
  // A recording as the library's recorder writes one: its head with the
  // host's drive D, a port command, the port index and an option no
  // recording notes; a document written on drive D; a note behind it.
  std::string recording() {
    fs::create_directory(dir_ / "out dir");
    return "# psdrv_load: a new session of the driver; replay it on its own with\n"
           "#   cd '/x' && psdrv --replay --driver-dir '/y' 'rec.calls'\n" +
           script::option_note("--drive D=" + script::shell_quoted((dir_ / "out dir").string())) + "\n" +
           script::option_note("--lpt 1=" + script::shell_quoted("|touch TOUCHED")) + "\n" +
           script::option_note("--port-index 6") + "\n" +
           script::option_note("--preview 'x.pdf'") + "\n" +
           "open_workstation file=D:\\OUT.PS\n" + kPage + kClose +
           script::option_note("--drive E='/tmp'") + "\n# psdrv_unload\n";
  }
};

TEST_F(Replay, TakesTheOptionsAtTheTopOfARecordingAndSaysWhatItTookAndLeft) {
  write_file(dir_ / "rec.calls", recording());
  const std::string d = script::shell_quoted((dir_ / "out dir").string());
  const RunResult r = run({"--replay", "rec.calls"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "psdrv: --replay: took --drive D=" + d + " (rec.calls:3)\n"
            "psdrv: --replay: rec.calls:4: not taken: --lpt 1='|touch TOUCHED' (a port that "
            "starts a command; only the command line can give one)\n"
            "psdrv: --replay: took --port-index 6 (rec.calls:5)\n"
            "psdrv: --replay: rec.calls:6: not taken: --preview 'x.pdf' (a recording notes no "
            "--preview)\n"
            "psdrv: --replay: rec.calls:12: not taken: --drive E='/tmp' (it is noted after the "
            "first call, where psdrv can no longer take it)\n");
  EXPECT_NE(read_file(dir_ / "out dir" / "OUT.PS").find("%%EOF"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "TOUCHED")) << "no noted command ran";
  EXPECT_FALSE(fs::exists(dir_ / "x.pdf"));
}

TEST_F(Replay, WithoutReplayTheNotesAreCommentsAndTheDriveIsNotThere) {
  write_file(dir_ / "rec.calls", recording());
  const RunResult r = run({"rec.calls"});
  EXPECT_EQ(r.status, 1) << "the open fails: drive D is not mapped";
  EXPECT_FALSE(fs::exists(dir_ / "out dir" / "OUT.PS"));
  EXPECT_EQ(r.err.find("--replay"), std::string::npos);
}

TEST_F(Replay, TheCommandLinesOwnOptionsWin) {
  write_file(dir_ / "rec.calls", recording());
  fs::create_directory(dir_ / "mine");
  const RunResult r = run({"--replay", "--drive", "D=mine", "--port-index=6", "rec.calls"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("psdrv: --replay: rec.calls:3: not taken: --drive D="), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" (the command line maps drive D)\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("psdrv: --replay: rec.calls:5: not taken: --port-index 6 (the command line "
                       "gives --port-index)\n"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::exists(dir_ / "mine" / "OUT.PS"));
  EXPECT_FALSE(fs::exists(dir_ / "out dir" / "OUT.PS"));
}

// A port empties a regular file it is given; a recording may not empty a
// file that holds data, one that does not exist it may.
TEST_F(Replay, ANotedPortFileThatHoldsDataIsLeft) {
  write_file(dir_ / "kept.txt", "data");
  write_file(dir_ / "rec.calls", script::option_note("--lpt 1=" + script::shell_quoted((dir_ / "kept.txt").string())) +
                                     "\n" + script::option_note("--lpt 2='new.prn'") + "\n" +
                                     open_file_call("OUT.PS") + kClose);
  const RunResult r = run({"--replay", "rec.calls"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir_ / "kept.txt"), "data");
  EXPECT_NE(r.err.find("rec.calls:1: not taken: --lpt 1='" + (dir_ / "kept.txt").string() +
                       "' (a file that holds data, which the port would empty; give it on the "
                       "command line if that is meant)\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("psdrv: --replay: took --lpt 2='new.prn' (rec.calls:2)\n"), std::string::npos) << r.err;
}

TEST_F(Replay, ANotedValuePsdrvRefusesStopsTheRunBeforeAnyCall) {
  write_file(dir_ / "rec.calls", script::option_note("--port-index 9") + "\n" +
                                     open_file_call("OUT.PS") + kPage + kClose);
  const RunResult r = run({"--replay", "rec.calls"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "psdrv: rec.calls:1: the noted option --port-index 9: --port-index needs a number from "
            "0 to 6, not '9'\nTry 'psdrv --help'.\n");
  EXPECT_FALSE(fs::exists(dir_ / "OUT.PS"));

  write_file(dir_ / "plain.calls", open_file_call("OUT.PS") + kClose);
  const RunResult plain = run({"--replay", "plain.calls"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.err, "psdrv: --replay: plain.calls notes no options at its top\n");
}

}  // namespace
}  // namespace psdrv::host
