// The notes of a recording (the C API's recorder, PSDRV_RECORD): comment
// lines of the call script that say what the calls alone cannot, among
// them the host's settings as the psdrv options that give them,
//
//   # option: --drive D='/srv/out'
//
// in psdrv's own option syntax, the value quoted for a shell. The recorder
// writes them with option_note; psdrv --replay reads them back with
// read_noted_option, so that a recording replays by itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace psdrv::script {

inline constexpr std::string_view kOptionNote = "# option: ";

// Text in single quotes for a shell: '\'' stands for a quote inside.
std::string shell_quoted(std::string_view text);

// The note line of an option, "# option: " and the option as given.
std::string option_note(std::string_view option);

// A note's line in a script, as the reader found it.
struct OptionNote {
  int line = 0;                    // 1-based line of the script
  std::string option;              // the text behind kOptionNote
  bool before_first_call = false;  // at the top of the script, the recording's head
};

// An option as a note gives it: its name, and its value made of one shell
// word (bare characters, '...' and a backslash before a character, joined).
struct NotedOption {
  std::string name;
  std::optional<std::string> value;
};

// The option of a note's text ("--drive D='/srv/out'": "--drive" and
// "D=/srv/out"); empty for text that is not a name starting with "--",
// optionally followed by a blank and one shell word.
std::optional<NotedOption> read_noted_option(std::string_view text);

}  // namespace psdrv::script
