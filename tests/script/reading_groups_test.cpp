// The reader takes plain runs of a line in groups of bytes (strings sixteen
// bytes at a time, lists of numbers eight) and looks call names up in a
// table of its own. These cases put every kind of byte at every place
// around a group's edges and check the words against what each item
// means, computed here byte by byte; and the look-ups against the lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "call_lookup.h"
#include "call_names.h"
#include "call_script.h"

namespace psdrv::script {
namespace {

// The words of a line on its own, or the fault's message.
struct Read {
  std::vector<std::int16_t> int_in;
  std::vector<std::int16_t> pts_in;
  std::optional<std::string> error;
};

Read read_line(const std::string& line) {
  ScriptCall call;
  Read read;
  read.error = read_script_line(line, call);
  read.int_in = call.int_in;
  read.pts_in = call.pts_in;
  return read;
}

std::int16_t word(long value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value)); }

// Numbers of every length from 1 to 6 digits (leading zeros too), in lists
// that start at every offset from a group's edge, so that each item and
// comma falls at every place of a group of eight.
TEST(ReadingGroups, PointListsOfEveryLengthAtEveryOffset) {
  const std::vector<std::string> items = {"7",     "42",     "999",   "1210",  "65535", "00012",
                                          "0",     "000001", "65534", "10000", "3300",  "100",
                                          "09999", "1",      "22",    "333"};
  for (std::size_t shift = 0; shift < 8; ++shift) {
    for (std::size_t count = 2; count <= items.size(); count += 2) {
      std::string list;
      std::vector<std::int16_t> expected;
      for (std::size_t i = 0; i < count; ++i) {
        const std::string& item = items[(i + shift) % items.size()];
        if (i != 0) list += ',';
        list += item;
        expected.push_back(word(std::stol(item)));
      }
      // The field's start moves with the blanks before it.
      const std::string line = "polyline" + std::string(1 + shift, ' ') + "pts=" + list;
      const Read read = read_line(line);
      ASSERT_FALSE(read.error) << line << ": " << *read.error;
      EXPECT_EQ(read.pts_in, expected) << line;
    }
  }
}

// What the fast reading leaves to the careful one, anywhere in a list:
// signs, hexadecimal, words beyond the range, empty items, other bytes.
TEST(ReadingGroups, ItemsThatAreNotPlainAreReadOrRefusedAsAlways) {
  struct Case {
    std::string item;
    std::optional<long> value;  // none: a fault
  };
  const Case cases[] = {
      {"-5", -5},       {"-32768", -32768}, {"0x1F", 31},     {"0XFFFF", 65535},
      {"65536", {}},    {"99999", {}},      {"123456", {}},   {"0000000000007", 7},
      {"", {}},         {"1a", {}},         {"+1", {}},       {"1 2", {}},
      {"-", {}},        {"0x", {}},         {"-32769", {}},   {"00065535", 65535},
  };
  const std::string head = "1,22,333,4444,";  // 14 bytes: the item starts in a second group
  for (const Case& c : cases) {
    for (const std::string& tail : {std::string(",5,66,777,8888,9"), std::string(",5")}) {
      for (const std::string& before : {std::string(), head}) {
        const std::string list = before + c.item + tail;
        const Read read = read_line("polyline pts=" + list);
        // The whole list read item by item, the way the reader always has.
        const Read one_by_one = read_line("polyline int=" + list);
        if (!c.value) {
          EXPECT_TRUE(read.error.has_value()) << list;
          continue;
        }
        ASSERT_FALSE(one_by_one.error) << list << ": " << *one_by_one.error;
        // An odd count of numbers is refused as pts= only.
        if (one_by_one.int_in.size() % 2 != 0) {
          EXPECT_TRUE(read.error.has_value()) << list;
          continue;
        }
        ASSERT_FALSE(read.error) << list << ": " << *read.error;
        EXPECT_EQ(read.pts_in, one_by_one.int_in) << list;
        const std::size_t at = before.empty() ? 0 : 4;
        EXPECT_EQ(read.pts_in[at], word(*c.value)) << list;
      }
    }
  }
}

// The same fault in the same place whatever the offset: item numbers and
// columns are counted as before.
TEST(ReadingGroups, AFaultInAListIsPlacedAsBefore) {
  EXPECT_EQ(read_line("polyline pts=1,2,3,4,5,6,7,8,9,10,11,99999,13,14").error,
            "field pts=, item 12 (p5.y): 99999 is out of range (-32768 to 65535)");
  EXPECT_EQ(read_line("polyline pts=1000,2000,3000,4000,,6").error,
            "field pts=, item 5 (p2.x): empty item");
  EXPECT_EQ(read_line("polyline pts=1000,2000,3000,4000,5000,").error,
            "field pts=, item 6 (p2.y): empty item");
  EXPECT_EQ(read_line("polyline pts=1000,2000,3000,4000,5000").error,
            "field pts=: x,y pairs are needed, but 5 numbers are given");
}

// A string of plain characters with one byte of interest (an escape, a
// quote, a UTF-8 character) at every place, in strings long enough to hold
// several groups of sixteen.
TEST(ReadingGroups, StringsWithAnEscapeOrACharacterAtEveryPlace) {
  struct Special {
    std::string written;            // in the string
    std::vector<std::int16_t> text;  // its words in a text call
    std::vector<std::int16_t> name;  // its words in another call's string
  };
  const Special specials[] = {
      {"\\\\", {'\\'}, {'\\'}},
      {"\\\"", {'"'}, {'"'}},
      {"\\n", {10}, {10}},
      {"\\x41", {'A'}, {'A'}},
      {"\\xff", {0xFF}, {0xFF}},
      {"\xc3\xa9", {0x82}, {0xC3, 0xA9}},        // é: 82h in code page 437
      {"\xe2\x94\x80", {0xC4}, {0xE2, 0x94, 0x80}},  // a box-drawing line: C4h
      {"#", {'#'}, {'#'}},
      {" ", {' '}, {' '}},
  };
  const std::string plain = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMN";
  for (const Special& special : specials) {
    for (std::size_t at = 0; at <= 40; ++at) {
      const std::string body = plain.substr(0, at) + special.written + plain.substr(at, 40 - at);
      std::vector<std::int16_t> text_words;
      std::vector<std::int16_t> name_words;
      for (std::size_t i = 0; i < at; ++i) text_words.push_back(plain[i]);
      name_words = text_words;
      text_words.insert(text_words.end(), special.text.begin(), special.text.end());
      name_words.insert(name_words.end(), special.name.begin(), special.name.end());
      for (std::size_t i = at; i < 40; ++i) {
        text_words.push_back(plain[i]);
        name_words.push_back(plain[i]);
      }
      const std::string text_line = "graphic_text int=\"" + body + "\" pts=150,200";
      const Read text = read_line(text_line);
      ASSERT_FALSE(text.error) << text_line << ": " << *text.error;
      EXPECT_EQ(text.int_in, text_words) << text_line;
      EXPECT_EQ(text.pts_in, (std::vector<std::int16_t>{150, 200})) << text_line;

      const std::string name_line = "set_text_face int=1,\"" + body + "\",2";
      const Read name = read_line(name_line);
      ASSERT_FALSE(name.error) << name_line << ": " << *name.error;
      name_words.insert(name_words.begin(), 1);
      name_words.push_back(2);
      EXPECT_EQ(name.int_in, name_words) << name_line;
    }
  }
}

// A string left open, or a fault inside one, is found at its place
// whatever group the place is in.
TEST(ReadingGroups, AFaultInAStringIsPlacedAsBefore) {
  const std::string plain(37, 'a');
  EXPECT_EQ(read_line("graphic_text int=\"" + plain).error,
            "field int=, column 18: unterminated string");
  EXPECT_EQ(read_line("graphic_text int=\"" + plain + "\\q" + plain + "\"").error,
            "field int=, column 56: unknown escape '\\q' in a string");
  EXPECT_EQ(read_line("graphic_text int=\"" + plain + "\xff" + plain + "\"").error,
            "field int=, column 56: the byte \\xff is not UTF-8; a script is UTF-8 text, and "
            "\\xHH in a string gives any byte");
  EXPECT_EQ(read_line("graphic_text int=\"" + plain + "\\").error,
            "field int=, column 18: unterminated string");
}

// psdrv's first reading only checks: the same calls, the same counts of
// them and the same fault, with the words left out where it can tell them
// good without keeping them.
TEST(ReadingGroups, TheCheckFindsTheCallsAndTheFaultOfTheReading) {
  const std::string good =
      "open_workstation int=1,1,1,1,1,1,1,1,1,2,0,0,\"OUT.PS\",0\n"
      "graphic_text int=\"caf\xc3\xa9 \\\"quoted\\\" back\\\\slash\" pts=150,200\n"
      "  polyline   pts=1,2,3,4,65535,0,54321,1 # a comment\n"
      "polyline pts=1,2,00003,4,-5,6,0x10,8\n"
      "escape sub=25 int=\"x\",13,10 nint=40\n"
      "# nothing\n"
      "11 sub=4 pts=10,10,0,0,5,0\n"
      "set_text_face int=1\n";
  for (int faulty_line = 0; faulty_line <= 8; ++faulty_line) {
    // The good script, and with each of its lines turned faulty.
    std::string text;
    std::size_t at = 0;
    for (int line = 1; at < good.size(); ++line) {
      const std::size_t end = good.find('\n', at);
      std::string one = good.substr(at, end - at);
      if (line == faulty_line) one += line % 2 == 0 ? ",\"" : " pts=1";
      text += one + "\n";
      at = end + 1;
    }
    std::istringstream read_in(text);
    std::istringstream check_in(text);
    ScriptReader reader(read_in);
    ScriptReader checker(check_in);
    checker.check_only();
    ScriptCall read;
    ScriptCall checked;
    for (;;) {
      const bool more = reader.next(read);
      ASSERT_EQ(checker.next(checked), more) << text;
      if (!more) break;
      EXPECT_EQ(checked.line, read.line);
      EXPECT_EQ(checked.opcode, read.opcode);
      EXPECT_EQ(checked.sub_function, read.sub_function);
      EXPECT_EQ(checked.int_count, read.int_count);
      EXPECT_EQ(checked.pts_count, read.pts_count);
    }
    EXPECT_EQ(checker.calls(), reader.calls());
    if (faulty_line == 0) {
      EXPECT_EQ(reader.calls(), 7) << (reader.error() ? reader.error()->message : "");
    }
    ASSERT_EQ(checker.error().has_value(), reader.error().has_value()) << text;
    if (reader.error()) {
      EXPECT_EQ(checker.error()->line, reader.error()->line);
      EXPECT_EQ(checker.error()->message, reader.error()->message);
    }
  }
}

TEST(ReadingGroups, TheLookUpsGiveWhatTheListsGive) {
  for (const CallName& entry : call_names()) {
    EXPECT_EQ(look_up_call_name(entry.name), &entry) << entry.name;
    const std::string longer = std::string(entry.name) + "x";
    EXPECT_EQ(look_up_call_name(longer), find_call_name(longer)) << longer;
    const std::string shorter(entry.name.substr(0, entry.name.size() - 1));
    EXPECT_EQ(look_up_call_name(shorter), find_call_name(shorter)) << shorter;
  }
  for (const char* other : {"", "x", "Polyline", "polyline ", "graphic_tex", "escape5"}) {
    EXPECT_EQ(look_up_call_name(other), find_call_name(other)) << other;
  }
  for (int opcode = -40; opcode <= 300; ++opcode) {
    for (int sub : {-1, 0, 1, 2, 9, 10, 11, 12, 24, 25, 26, 255, 18500, 32767}) {
      EXPECT_EQ(is_text_call(static_cast<std::int16_t>(opcode), static_cast<std::int16_t>(sub)),
                strings_are_text(static_cast<std::int16_t>(opcode), static_cast<std::int16_t>(sub)))
          << opcode << " sub " << sub;
    }
  }
}

}  // namespace
}  // namespace psdrv::script
