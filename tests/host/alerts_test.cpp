// Alert strings and the terminal alert service: parsing of well-formed and
// broken strings, and the answers with a fixed button, a terminal and none.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "alert_text.h"
#include "terminal_alerts.h"

namespace psdrv::host {
namespace {

using Lines = std::vector<std::string>;

struct AlertCase {
  std::string text;
  std::string icon;
  Lines lines;
  Lines buttons;
};

TEST(AlertText, SplitsIconLinesAndButtons) {
  const AlertCase cases[] = {
      {"[3][The printer is not responding.|Check that it is switched on,|connected and on "
       "line.][ Cancel | Retry ]",
       "3",
       {"The printer is not responding.", "Check that it is switched on,",
        "connected and on line."},
       {"Cancel", "Retry"}},
      {"[3][Unable to process the error string file.][ Abort ]",
       "3",
       {"Unable to process the error string file."},
       {"Abort"}},
      {"", "", {}, {"OK"}},
      {"Hello", "", {"Hello"}, {"OK"}},
      {"[3]", "3", {}, {"OK"}},
      {"[3][msg]", "3", {"msg"}, {"OK"}},
      {"[3][msg][]", "3", {"msg"}, {"OK"}},
      {"[3][msg][ | |]", "3", {"msg"}, {"OK"}},
      {"[3][msg][ A |  | B ]", "3", {"msg"}, {"A", "B"}},
      {"[3][a|b", "3", {"a", "b"}, {"OK"}},
      {"[msg][ Yes ]", "", {"msg"}, {"Yes"}},
      {"[3][][ OK ]", "3", {}, {"OK"}},
      {"[3][  ][ OK ]", "3", {}, {"OK"}},
      {"[3][a||b][X]", "3", {"a", "", "b"}, {"X"}},
      // Nothing outside printable ASCII reaches the terminal as it is.
      {"[3][line\r\nx][B\t]", "3", {"line\\x0d\\x0ax"}, {"B"}},
      {"[3][a\x1b[31m\x9b" "z\x7f][ \xe9 ]", "3", {"a\\x1b[31m\\x9bz\\x7f"}, {"\\xe9"}},
      {"[3][a][b][c][d]", "3", {"a"}, {"b"}},
      {"  [ 1 ] [ a ] [ b ] ", "1", {"a"}, {"b"}},
      {"[3] loose text [ Go ]", "3", {"loose text"}, {"Go"}},
      {"[x3][m][b]", "", {"x3"}, {"m"}},
  };
  for (const AlertCase& c : cases) {
    const AlertText alert = parse_alert_string(c.text);
    EXPECT_EQ(alert.icon, c.icon) << c.text;
    EXPECT_EQ(alert.lines, c.lines) << c.text;
    EXPECT_EQ(alert.buttons, c.buttons) << c.text;
  }
}

TEST(AlertText, SurvivesAnyMixOfBracketsAndBars) {
  const char alphabet[] = "[]|3 aB\x01\x7f\xff";
  std::mt19937 random(12345);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
  std::uniform_int_distribution<std::size_t> length(0, 40);
  for (int i = 0; i < 2000; ++i) {
    std::string text;
    for (std::size_t n = length(random); n > 0; --n) text += alphabet[pick(random)];
    const AlertText alert = parse_alert_string(text);
    ASSERT_FALSE(alert.buttons.empty()) << text;
    for (const std::string& button : alert.buttons) EXPECT_FALSE(button.empty()) << text;
  }
}

// A file standing in for the terminal, holding what the user types.
class TypedAnswers {
 public:
  explicit TypedAnswers(const std::string& typed) {
    char pattern[] = "/tmp/psdrv_tty_XXXXXX";
    const int fd = mkstemp(pattern);
    EXPECT_GE(fd, 0);
    if (fd >= 0) close(fd);
    path_ = pattern;
    std::ofstream(path_, std::ios::binary) << typed;
  }
  ~TypedAnswers() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

constexpr char kRetryAlert[] = "[3][The printer is out of paper.][ Cancel | Retry ]";
constexpr char kNoTerminal[] = "/nonexistent/psdrv-no-tty";

TEST(TerminalAlerts, FixedAnswerIsGivenAndSaid) {
  std::ostringstream report;
  TerminalAlerts alerts(report, std::int16_t{2}, kNoTerminal);
  EXPECT_EQ(alerts.answer(kRetryAlert, 1), 2);
  EXPECT_NE(report.str().find("The printer is out of paper."), std::string::npos);
  EXPECT_NE(report.str().find("[1] Cancel  (default)"), std::string::npos);
  EXPECT_NE(report.str().find("[2] Retry"), std::string::npos);
  EXPECT_NE(report.str().find("answering button 2 (--alert-answer)"), std::string::npos);
}

struct DefaultCase {
  std::int16_t default_button;
  std::int16_t answer;
};

TEST(TerminalAlerts, WithoutTerminalTheDefaultButtonAnswers) {
  // A default outside the buttons is taken as the first button.
  const DefaultCase cases[] = {{1, 1}, {2, 2}, {0, 1}, {3, 1}, {-1, 1}, {17, 1}};
  for (const DefaultCase& c : cases) {
    std::ostringstream report;
    TerminalAlerts alerts(report, std::nullopt, kNoTerminal);
    EXPECT_EQ(alerts.answer(kRetryAlert, c.default_button), c.answer) << c.default_button;
    EXPECT_NE(report.str().find("no terminal"), std::string::npos);
    EXPECT_NE(report.str().find(std::string("[") + std::to_string(c.answer) + "] "), std::string::npos);
  }
}

struct TypedCase {
  const char* typed;
  std::int16_t default_button;
  std::int16_t answer;
};

TEST(TerminalAlerts, TerminalAnswerIsReadUntilItIsAButton) {
  const TypedCase cases[] = {
      {"2\n", 1, 2},          {"1\n", 2, 1}, {"\n", 2, 2},  {"  2  \n", 1, 2}, {"2", 1, 2},
      {"x\n9\n0\n1\n", 2, 1}, {"", 2, 2},    {"3\n", 1, 1}, {"2\r\n", 1, 2},   {"-1\n\n", 1, 1},
  };
  for (const TypedCase& c : cases) {
    const TypedAnswers typed(c.typed);
    std::ostringstream report;
    TerminalAlerts alerts(report, std::nullopt, typed.path());
    EXPECT_EQ(alerts.answer(kRetryAlert, c.default_button), c.answer) << c.typed;
  }
}

TEST(TerminalAlerts, SuccessiveAlertsReadSuccessiveAnswers) {
  const TypedAnswers typed("2\n1\n");
  std::ostringstream report;
  TerminalAlerts alerts(report, std::nullopt, typed.path());
  EXPECT_EQ(alerts.answer(kRetryAlert, 1), 2);
  EXPECT_EQ(alerts.answer(kRetryAlert, 2), 1);
  EXPECT_EQ(alerts.answer(kRetryAlert, 2), 2);  // nothing left: the default
}

TEST(TerminalAlerts, AsksOnARealTerminal) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);
  // The user has typed a wrong answer, then button 2.
  const char typed[] = "7\n2\n";
  ASSERT_EQ(write(master, typed, sizeof typed - 1), static_cast<ssize_t>(sizeof typed - 1));

  std::ostringstream report;
  {
    TerminalAlerts alerts(report, std::nullopt, slave);
    EXPECT_EQ(alerts.answer(kRetryAlert, 1), 2);
  }
  // The questions went to the terminal, not to the report. The terminal
  // hands them on asynchronously, so read until they are there or a while
  // has passed.
  fcntl(master, F_SETFL, O_NONBLOCK);
  std::string shown;
  // Complete once the second question, after the complaint, has arrived.
  const auto complete = [&shown] {
    const std::size_t complaint = shown.find("from 1 to 2");
    return complaint != std::string::npos &&
           shown.find("Choose a button (1-2, Enter for 1): ", complaint) != std::string::npos;
  };
  for (int waited = 0; waited < 300 && !complete(); ++waited) {
    char buffer[4096];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) {
      shown.append(buffer, static_cast<std::size_t>(n));
    } else {
      usleep(10000);
    }
  }
  close(master);
  EXPECT_TRUE(complete()) << shown;
  EXPECT_EQ(report.str().find("Choose a button"), std::string::npos);
  EXPECT_NE(report.str().find("out of paper"), std::string::npos);
}

TEST(TerminalAlerts, ShowReadsTheBlockAndWritesTheAnswer) {
  std::ostringstream report;
  TerminalAlerts alerts(report, std::nullopt, kNoTerminal);
  std::int16_t ctrl[5] = {52, 1, 1, 1, 0};
  std::int16_t int_in[16] = {2};
  std::int16_t int_out[7] = {};
  const char* ptr_in[2] = {kRetryAlert, nullptr};
  AlertBlock block{ctrl, nullptr, int_in, int_out, ptr_in, nullptr};
  alerts.show(block);
  EXPECT_EQ(int_out[0], 2);
  EXPECT_NE(report.str().find("out of paper"), std::string::npos);
}

TEST(TerminalAlerts, ShowSurvivesMissingParts) {
  std::ostringstream report;
  TerminalAlerts alerts(report, std::nullopt, kNoTerminal);
  std::int16_t int_out[7] = {9};
  const char* no_string[2] = {nullptr, nullptr};
  AlertBlock without_string{nullptr, nullptr, nullptr, int_out, no_string, nullptr};
  alerts.show(without_string);
  EXPECT_EQ(int_out[0], 1);  // one button "OK", the default

  int_out[0] = 9;
  AlertBlock without_pointers{nullptr, nullptr, nullptr, int_out, nullptr, nullptr};
  alerts.show(without_pointers);
  EXPECT_EQ(int_out[0], 1);

  AlertBlock without_answer{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  alerts.show(without_answer);  // nowhere to answer: nothing happens, no crash
}

}  // namespace
}  // namespace psdrv::host
