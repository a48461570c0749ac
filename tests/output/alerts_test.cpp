/*
 * Checks how alert_error turns an entry number into an alert on the screen. The error string file
 * is cut at its tildes, an entry's first character gives the default button, and the rest is shown
 * without its control bytes; a fallback text stands in when the entry cannot be had. The tests put
 * a file on the simulated disk, raise an alert and look at what was recorded in alerts.shown. The
 * last test sends the shipped file down the same path.
 */
#include "output/alerts.h"

#include <fstream>
#include <sstream>
#include <string>

#include "support/driver_fixture.h"

namespace psdrv::test {
namespace {

class Alerts : public DriverTest {
 protected:
  Alerts() { set_driver_directory(2, "\\DRIVERS"); }
  void error_file(const std::string& contents) { files.add_file("C:\\DRIVERS\\PRTRERR.STR", contents); }
  // Expects exactly one recorded alert, so a test that raises several clears alerts.shown in
  // between or reads back() itself. The reference points into that list and must not be used after
  // a clear.
  const SimAlerts::Shown& only_alert() {
    EXPECT_EQ(alerts.shown.size(), 1u);
    return alerts.shown.back();
  }
};

// Entries count from 0, and text before the first tilde belongs to none. Entry 1 here is
// 2[3][one][ A | B ], whose leading 2 becomes the default button and is cut from the text.
TEST_F(Alerts, EntryIsTheTextBetweenItsTildes) {
  error_file("heading, never shown\n~1[3][zero][ OK ]~2[3][one][ A | B ]~");
  alerts.answers = {2};
  EXPECT_EQ(alert_error(1), 2) << "the answer comes back unchanged";
  EXPECT_EQ(only_alert().text, "[3][one][ A | B ]");
  EXPECT_EQ(only_alert().default_button, 2);
}

TEST_F(Alerts, AlertBlockCarriesTheRequest) {
  error_file("~1[3][zero][ OK ]~");
  alert_error(0);
  EXPECT_EQ(only_alert().ctrl, (std::vector<std::int16_t>{52, 1, 1, 1, 0}));
  EXPECT_EQ(only_alert().aux_third_word, 1);
  EXPECT_EQ(only_alert().default_button, 1);
}

TEST_F(Alerts, ControlBytesInsideAnEntryAreDropped) {
  error_file("~1[3][first line|\r\n\tsecond line]\r\n[ OK ]~");
  alert_error(0);
  EXPECT_EQ(only_alert().text, "[3][first line|second line][ OK ]");
}

// Where char is signed these bytes are negative, so a signed test for values below a space would
// drop them along with the control bytes.
TEST_F(Alerts, HighBytesStayInTheEntry) {
  error_file("~1[3][Fehler \x84\x94\x81][ OK ]~");
  alert_error(0);
  EXPECT_EQ(only_alert().text, "[3][Fehler \x84\x94\x81][ OK ]");
}

TEST_F(Alerts, EntriesAcrossBlockBoundariesAreCollectedWhole) {
  // Place entry 1 so that it straddles the first and, for the long one, the
  // second 256-byte block of the file, with control bytes on the way.
  for (std::size_t start : {200u, 250u, 255u, 256u, 257u, 400u, 511u}) {
    SCOPED_TRACE(start);
    alerts.shown.clear();
    // The filler of start - 3 bytes and the three of ~0~ put the entry's digit at offset start.
    // The entry is 244 bytes long, so from 200 it crosses offset 256, and from 400 or 511 it
    // crosses 512.
    std::string file(start - 3, 'h');
    file += "~0~";
    const std::string entry = "1[3][" + std::string(150, 'm') + "\r\n" + std::string(80, 'n') + "][ OK ]";
    file += entry + "~tail~";
    error_file(file);
    alert_error(1);
    EXPECT_EQ(only_alert().text, "[3][" + std::string(150, 'm') + std::string(80, 'n') + "][ OK ]");
  }
}

TEST_F(Alerts, EntryOf255CharactersIsShownAnd256IsNot) {
  struct Case {
    std::size_t characters;  // digit included, control bytes not
    bool shown;
  };
  for (const Case k : {Case{254, true}, Case{255, true}, Case{256, false}, Case{400, false}}) {
    for (std::size_t offset : {0u, 100u, 255u}) {
      SCOPED_TRACE(::testing::Message() << k.characters << " at " << offset);
      alerts.shown.clear();
      std::string body(k.characters, 'x');
      // The digit is one of the counted characters, so a body of 255 shows 254.
      body[0] = '1';
      // Control bytes do not count against the limit.
      error_file(std::string(offset, '-') + "~" + body.substr(0, 100) + "\r\n" + body.substr(100) + "~");
      alert_error(0);
      EXPECT_EQ(only_alert().text, k.shown ? body.substr(1) : std::string(kAlertTextFallback));
    }
  }
}

TEST_F(Alerts, FallbackWhenTheFileCannotServeTheEntry) {
  struct Case {
    const char* name;
    const char* file;  // null: no file
    int number;
  };
  const Case cases[] = {
      {"no file", nullptr, 0},
      {"too few entries", "~1a~1b~1c~1d~1e~1f~1g~1h~", 10},
      {"entry not closed", "~1a~1b", 1},
      {"empty entry", "~1a~~1c~", 1},
      {"empty file", "", 0},
      {"no tilde at all", "1[3][x][ OK ]", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Each case starts over: the directory is set again after the load, and a new disk keeps the
    // last case's error file out of this one.
    fresh_load();
    set_driver_directory(2, "\\DRIVERS");
    files = SimDosFiles{};
    alerts.shown.clear();
    if (k.file != nullptr) error_file(k.file);
    EXPECT_EQ(alert_error(k.number), 1);
    EXPECT_EQ(only_alert().text, kAlertTextFallback);
    EXPECT_EQ(only_alert().default_button, 1);
    EXPECT_EQ(files.open_handles(), 0) << "the file is closed again";
  }
}

// An entry with a digit and no text is valid, unlike the empty entry among the fallback cases,
// which has no digit to read.
TEST_F(Alerts, EntryHoldingOnlyItsDigitShowsAnEmptyString) {
  error_file("~2~");
  alert_error(0);
  EXPECT_EQ(only_alert().text, "");
  EXPECT_EQ(only_alert().default_button, 2);
}

TEST_F(Alerts, FileIsFoundThroughTheDriverDirectory) {
  files.add_file("C:\\PRTRERR.STR", "~1root~");
  error_file("~1drivers~");
  alert_error(0);
  EXPECT_EQ(only_alert().text, "drivers");
  set_driver_directory(2, "");
  alert_error(0);
  EXPECT_EQ(alerts.shown.back().text, "root");
}

TEST_F(Alerts, TooLongDriverDirectoryGivesTheFallback) {
  const std::string directory = "\\" + std::string(70, 'D');
  set_driver_directory(2, directory.c_str());
  // The file does exist at this path, so the fallback comes from the directory's length and not
  // from a missing file.
  files.add_file("C:" + directory + "\\PRTRERR.STR", "~1found~");
  alert_error(0);
  EXPECT_EQ(only_alert().text, kAlertTextFallback);
}

TEST_F(Alerts, AlertShowPassesTheStringUnchanged) {
  alerts.answers = {3};
  EXPECT_EQ(alert_show(2, "[1][odd|text][ a | b | c ]"), 3);
  EXPECT_EQ(only_alert().text, "[1][odd|text][ a | b | c ]");
  EXPECT_EQ(only_alert().default_button, 2);
}

// The shipped error string file.

std::string shipped_error_file() {
  std::ifstream in(std::string(PSDRV_SOURCE_DRIVER_DIR) + "/PRTRERR.STR", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Counts the bars after the last opening bracket, plus one, so bars in the message part stay out:
// [3][one][ A | B ] gives 2.
std::size_t button_count(const std::string& alert) {
  const std::size_t open = alert.rfind('[');
  std::size_t count = 1;
  for (std::size_t i = open; i < alert.size(); ++i) count += alert[i] == '|';
  return count;
}

TEST_F(Alerts, ShippedFileHasEveryEntryAndRetryWhereOffered) {
  const std::string shipped = shipped_error_file();
  ASSERT_FALSE(shipped.empty());
  error_file(shipped);
  for (int number = 0; number <= 10; ++number) {
    SCOPED_TRACE(number);
    alerts.shown.clear();
    alert_error(number);
    const SimAlerts::Shown& shown = only_alert();
    EXPECT_NE(shown.text, kAlertTextFallback);
    EXPECT_EQ(shown.text.rfind("[3][", 0), 0u);
    EXPECT_EQ(shown.text.back(), ']');
    EXPECT_GE(shown.default_button, 1);
    EXPECT_LE(static_cast<std::size_t>(shown.default_button), button_count(shown.text));
    const bool retry_offered = number == 0 || number == 1 || number == 2 || number == 5;
    if (retry_offered) {
      EXPECT_GE(button_count(shown.text), 2u);
      EXPECT_NE(shown.text.find("Retry"), std::string::npos);
    }
  }
  alerts.shown.clear();
  alert_error(11);
  EXPECT_EQ(only_alert().text, kAlertTextFallback) << "the file ends after entry 10";
}

}  // namespace
}  // namespace psdrv::test
