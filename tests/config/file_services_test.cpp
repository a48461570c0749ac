/*
 * Checks the low-level helpers under the configuration reader: byte search, number parsing, path
 * building, and the file and directory calls. The pure helpers run as plain tests, while those
 * that use the driver's state or its files run on the driver fixture. Failure is reported through
 * the result alone, as null, 0 or false, and the path builders also empty their buffer. The tests
 * therefore check what is left behind as well as what is returned.
 */
#include "config/file_services.h"

#include <cstring>
#include <string>

#include "support/driver_fixture.h"

namespace psdrv::test {
namespace {

using FileServices = DriverTest;

// The cast carries no length, so callers must pass the end or the size separately.
const std::uint8_t* bytes(const char* s) { return reinterpret_cast<const std::uint8_t*>(s); }

// Offset just past the match, or -1 for none.
long search(const std::string& buffer, const std::string& pattern) {
  // The sizes come from the strings and not from a terminator, which lets a case hold a NUL in its
  // buffer.
  const std::uint8_t* base = bytes(buffer.data());
  const std::uint8_t* hit = mem_search(base, buffer.size(), bytes(pattern.data()), pattern.size());
  return hit == nullptr ? -1 : hit - base;
}

TEST(MemSearch, FindsTheFirstWholeOccurrence) {
  struct Case {
    std::string buffer, pattern;
    long after;
  };
  // In "aaab" the attempt at offset 0 fails on its third byte. The search must go back to offset
  // 1, where "aab" matches and ends at 4; going on from the failed byte would miss it.
  const Case cases[] = {
      {"font(Courier", "font(", 5},
      {"x psfonts(d:\\f)", "font(", -1},  // "fonts(" is not "font("
      {"aaab", "aab", 4},                 // overlapping candidates
      {"abcfo", "font(", -1},             // the buffer ends inside the pattern
      {"abcfont", "font(", -1},
      {"fo", "font(", -1},                // shorter than the pattern
      {"x)y", ")", 2},
      {"xyz", "q", -1},
      {std::string("a\0font(", 7), "font(", 7},  // NUL is an ordinary byte
      {"FONT(font(", "font(", 10},               // case matters
      {"pfi(1", "pfi(1", 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.buffer + " / " + k.pattern);
    EXPECT_EQ(search(k.buffer, k.pattern), k.after);
  }
}

TEST(ParseNumber, ReadsDecimalsWithTheFirstFractionDigitRounding) {
  struct Case {
    const char* text;
    std::int16_t value;
    long stop;  // offset of the first byte after the number
  };
  // Only the first fraction digit decides the rounding, away from zero: 12.49 looks at the 4 and
  // stays 12, while -2.5 becomes -3. A second point and its digits are passed over without effect,
  // so "3.5.5" is 4 and stops at 5. A lone minus is consumed, but a plus is not accepted at all.
  const Case cases[] = {
      {"12", 12, 2},     {"12.5", 13, 4},   {"12.49", 12, 5}, {"-2.5", -3, 4},   {".7", 1, 2},
      {"  \t 42)", 42, 6}, {"x", 0, 0},     {"+5", 0, 0},     {"-", 0, 1},       {"3.5.5", 4, 5},
      {"3.9.9", 4, 5},   {"0.4", 0, 3},     {"18 36", 18, 2}, {"18,36", 18, 2},  {"", 0, 0},
      {"32767", 32767, 5}, {"-32768", -32768, 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    // Starts at a value no case expects, so a parser that leaves it unset is caught.
    std::int16_t value = 99;
    const std::uint8_t* start = bytes(k.text);
    const std::uint8_t* stop = parse_number(start, start + std::strlen(k.text), value);
    EXPECT_EQ(value, k.value);
    EXPECT_EQ(stop - start, k.stop);
  }
}

TEST(ParseNumber, NeverReadsPastTheEnd) {
  const char text[] = "   ";
  std::int16_t value = 5;
  EXPECT_EQ(parse_number(bytes(text), bytes(text) + 3, value), bytes(text) + 3);
  EXPECT_EQ(value, 0);
  const char digits[] = "1234";
  // The end lies after two of the four digits, so the result is 12 even though more digits follow
  // in memory.
  EXPECT_EQ(parse_number(bytes(digits), bytes(digits) + 2, value), bytes(digits) + 2);
  EXPECT_EQ(value, 12);
}

TEST_F(FileServices, DriverPathJoinsDriveDirectoryAndName) {
  char out[80];
  set_driver_directory(2, "\\DRIVERS");
  ASSERT_TRUE(driver_path(out, sizeof out, "POSTSCPT.CNF"));
  EXPECT_STREQ(out, "c:\\DRIVERS\\POSTSCPT.CNF");
  // Drive numbers count from 0 for A. An empty directory must not produce a second backslash.
  set_driver_directory(0, "");
  ASSERT_TRUE(driver_path(out, sizeof out, "POSTSCPT.CNF"));
  EXPECT_STREQ(out, "a:\\POSTSCPT.CNF");
}

TEST_F(FileServices, DriverPathThatDoesNotFitIsEmpty) {
  set_driver_directory(2, "\\DRIVERS");  // c:\DRIVERS\ + name + NUL
  // "c:\DRIVERS\" and "PRTRERR.STR" have 11 characters each, so 22 and the NUL fill the buffer
  // exactly. Told that it has 22 bytes, the function must refuse for want of the NUL.
  char out[23];
  EXPECT_TRUE(driver_path(out, sizeof out, "PRTRERR.STR"));  // exactly 22 + NUL
  EXPECT_FALSE(driver_path(out, 22, "PRTRERR.STR"));
  EXPECT_STREQ(out, "");
  state.driver_dir = nullptr;
  EXPECT_FALSE(driver_path(out, sizeof out, "X"));
  EXPECT_STREQ(out, "");
}

TEST(StrAppend, AppendsWithinTheBufferOrEmptiesIt) {
  // Seven characters and the NUL fill the buffer, so even one more does not fit.
  char buffer[8] = "ab";
  EXPECT_TRUE(str_append(buffer, sizeof buffer, "cdefg"));
  EXPECT_STREQ(buffer, "abcdefg");
  EXPECT_FALSE(str_append(buffer, sizeof buffer, "h"));
  EXPECT_STREQ(buffer, "") << "a cut path would name another file";
  // Without a NUL inside the given size, the search for the end of the text must stop at that
  // size. Even appending nothing then fails.
  char unterminated[4] = {'a', 'b', 'c', 'd'};
  EXPECT_FALSE(str_append(unterminated, sizeof unterminated, ""));
  EXPECT_EQ(unterminated[0], '\0');
}

TEST_F(FileServices, ReadSeekAndEndOfFile) {
  files.add_file("C:\\F.TXT", "0123456789");
  // Opened in lower case although added in upper case: the letter case of a name does not matter.
  const std::uint16_t handle = file_open("c:\\f.txt");
  ASSERT_NE(handle, 0);
  std::uint8_t buffer[16];
  EXPECT_EQ(file_read(handle, buffer, 4), 4);
  EXPECT_EQ(file_seek(handle, 0, 2), 10u) << "method 2 gives the size";
  EXPECT_EQ(file_read(handle, buffer, 4), 0) << "at the end of the file";
  EXPECT_EQ(file_seek(handle, 8, 0), 8u);
  // From offset 8, two of the ten bytes remain, so a request for 16 returns a short count and no
  // error.
  EXPECT_EQ(file_read(handle, buffer, 16), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "89");
  file_close(handle);
  EXPECT_EQ(files.open_handles(), 0);
}

TEST_F(FileServices, FailuresAreZero) {
  EXPECT_EQ(file_open("C:\\MISSING"), 0);
  EXPECT_EQ(file_open(""), 0);
  std::uint8_t buffer[4];
  // 0 is what a failed open returns, so the other calls must accept it as a handle and do nothing.
  EXPECT_EQ(file_read(0, buffer, 4), 0);
  EXPECT_EQ(file_seek(0, 0, 2), 0u);
  files.add_file("C:\\F.TXT", "abc");
  files.fail_reads = true;
  const std::uint16_t handle = file_open("C:\\F.TXT");
  EXPECT_EQ(file_read(handle, buffer, 4), 0) << "a read error looks like the end";
  file_close(handle);
  file_close(0);
}

TEST_F(FileServices, SearchReportsNamesAtOffset30) {
  files.add_file("C:\\FONTS\\COUR.PFI", "a");
  files.add_file("C:\\FONTS\\TIMES.PFI", "b");
  files.add_file("C:\\FONTS\\TIMES.PFB", "c");
  EXPECT_EQ(find_first("C:\\FONTS\\*.PFI"), 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(state.search_record + 30), "COUR.PFI");
  EXPECT_STREQ(found_name(), "COUR.PFI");
  // Continues the search held in state.search_record, so a name must be used or copied before the
  // next call replaces it.
  EXPECT_EQ(find_next(), 1);
  EXPECT_STREQ(found_name(), "TIMES.PFI");
  EXPECT_EQ(find_next(), 0);
}

TEST_F(FileServices, SearchThatMatchesNothingStaysEmpty) {
  files.add_file("C:\\FONTS\\COUR.PFA", "a");
  EXPECT_EQ(find_first("C:\\FONTS\\*.PFI"), 0);
  // A search that found nothing must not leave an earlier or half-filled record for this call to
  // continue.
  EXPECT_EQ(find_next(), 0);
  EXPECT_EQ(find_first(""), 0);
}

}  // namespace
}  // namespace psdrv::test
