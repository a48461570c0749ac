// The notes of a recording: an option written with the recorder's quoting
// reads back as the same option, the reader keeps the notes it passes with
// their lines, and text that is no option as the recorder writes one is
// refused.
#include "recording_notes.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "call_script.h"

namespace psdrv::script {
namespace {

TEST(RecordingNotes, AnOptionWrittenWithItsQuotedValueReadsBack) {
  // As the recorder writes them: the letter or number bare, the rest quoted;
  // and the whole value quoted.
  for (const std::string value : {"D=/srv/out", "D=/a dir/with 'quotes' and \\ and \"", "2=/dev/null",
                                  "1=", "E=''", "F='"}) {
    for (const std::string& written : {value.substr(0, 2) + shell_quoted(value.substr(2)), shell_quoted(value)}) {
      const std::string note = option_note("--drive " + written);
      ASSERT_EQ(note.rfind(std::string(kOptionNote), 0), 0u);
      const std::optional<NotedOption> option = read_noted_option(note.substr(kOptionNote.size()));
      ASSERT_TRUE(option) << note;
      EXPECT_EQ(option->name, "--drive");
      EXPECT_EQ(option->value, value) << note;
    }
  }
  const std::optional<NotedOption> plain = read_noted_option("--port-index 6");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->value, "6");
  const std::optional<NotedOption> bare = read_noted_option("--replies");
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->value);
  for (const char* text : {"", "drive D=x", "-x", "--", "--drive 'D=x", "--drive D=a b",
                           "--drive D=x\\", "--drive \"D=x\""}) {
    EXPECT_FALSE(read_noted_option(text)) << text;
  }
}

TEST(RecordingNotes, TheReaderKeepsTheNotesItPassesWithTheirLines) {
  std::istringstream in(
      "# psdrv_load: a new session\n"
      "# option: --drive D='/x'\n"
      "#option: not a note\n"
      "# option: --port-index 6\n"
      "open_workstation file=A.PS\n"
      "# option: --lpt 2='/dev/null'\n"
      "close_workstation\n");
  ScriptReader reader(in);
  std::vector<OptionNote> notes;
  reader.keep_option_notes(notes);
  int calls = 0;
  for (ScriptCall call; reader.next(call);) ++calls;
  EXPECT_EQ(calls, 2);
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].line, 2);
  EXPECT_EQ(notes[0].option, "--drive D='/x'");
  EXPECT_TRUE(notes[0].before_first_call);
  EXPECT_EQ(notes[1].line, 4);
  EXPECT_TRUE(notes[1].before_first_call);
  EXPECT_EQ(notes[2].line, 6);
  EXPECT_EQ(notes[2].option, "--lpt 2='/dev/null'");
  EXPECT_FALSE(notes[2].before_first_call);
}

}  // namespace
}  // namespace psdrv::script
