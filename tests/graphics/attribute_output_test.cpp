// What the line type, line width and user line style calls write to the
// printer, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/driver_state.h"
#include "support/document_fixture.h"

namespace psdrv::test {
namespace {

using AttributeOutput = DocumentTest;

struct Step {
  std::int16_t opcode;
  std::vector<std::int16_t> int_in;
  std::vector<std::int16_t> points;
  std::string written;  // with plain line feeds
};

// Runs the steps in order on one document and compares what each wrote.
class StepRunner : public DocumentTest {
 protected:
  void run(const std::vector<Step>& steps) {
    open_document();
    int n = 0;
    for (const Step& s : steps) {
      SCOPED_TRACE(testing::Message() << "step " << n++ << ", opcode " << s.opcode);
      EXPECT_EQ(written_by(s.opcode, s.int_in, s.points), crlf(s.written));
    }
  }
};

using LineOutput = StepRunner;

TEST_F(LineOutput, LineTypeIsWrittenWhenItChanges) {
  run({
      {15, {1}, {}, ""},  // the type at open
      {15, {9}, {}, ""},  // out of range: 1, already in force
      {15, {2}, {}, "[44 20]0 setdash\n"},
      {15, {2}, {}, ""},
      {15, {3}, {}, "[2 14]0 setdash\n"},
      {15, {4}, {}, "[32 15 2 15]0 setdash\n"},
      {15, {5}, {}, "[32]0 setdash\n"},
      {15, {6}, {}, "[20 16 2 8 2 16]0 setdash\n"},
      {15, {7}, {}, "[]0 setdash\n"},  // the user style starts solid
      {15, {0}, {}, "[]0 setdash\n"},
      {15, {-1}, {}, ""},
  });
}

TEST_F(LineOutput, LineWidthIsWrittenOddWhenItChanges) {
  run({
      {16, {}, {1, 0}, ""},  // the width at open
      {16, {}, {0, 0}, ""},
      {16, {}, {-4, 0}, ""},
      {16, {}, {2, 0}, "1 setlinewidth\n"},
      // The remembered width is the odd one written, so the same even
      // request is written again.
      {16, {}, {2, 0}, "1 setlinewidth\n"},
      {16, {}, {1, 0}, ""},
      {16, {}, {4, 0}, "3 setlinewidth\n"},
      {16, {}, {3, 0}, ""},
      {16, {}, {-3, 0}, "1 setlinewidth\n"},
      {16, {}, {7, 12}, "7 setlinewidth\n"},
      {16, {}, {7, 0}, ""},
      {16, {}, {32767, 0}, "32767 setlinewidth\n"},
      {16, {}, {0, 0}, "1 setlinewidth\n"},
  });
}

TEST_F(LineOutput, UserLineStyleIsWrittenOnlyWhileTypeSevenIsInForce) {
  run({
      {15, {2}, {}, "[44 20]0 setdash\n"},
      {113, {static_cast<std::int16_t>(0xFF00)}, {}, ""},
      {15, {7}, {}, "[32 32]0 setdash\n"},
      {113, {0x0F0F}, {}, "[0 16 16 16 16 0]0 setdash\n"},
      {113, {0x5555}, {}, "[4 4]4 setdash\n"},
      {15, {7}, {}, ""},  // type 7 is still in force
      {15, {1}, {}, "[]0 setdash\n"},
      {113, {-1}, {}, ""},
      {15, {7}, {}, "[64 0]0 setdash\n"},
  });
  EXPECT_EQ(state.line_type, 7);
}

TEST_F(AttributeOutput, UserLineStyleListsTheRunsOfBits) {
  struct Case {
    std::uint16_t bits;
    const char* dash;
    std::int16_t offset;
  };
  const Case cases[] = {
      // Runs that fit 11 numbers are listed from bit 15 on. A list of odd
      // length ends in a gap of 0, so that the printer, which repeats the
      // list, keeps on and off where the bits have them.
      {0xFFFF, "[64 0]", 0},
      {0x0000, "[0 64]", 0},
      {0xFF00, "[32 32]", 0},
      {0x0F0F, "[0 16 16 16 16 0]", 0},
      {0x8000, "[4 60]", 0},
      {0x0001, "[0 60 4 0]", 0},
      {0x7FFF, "[0 4 60 0]", 0},
      {0x8001, "[4 56 4 0]", 0},
      {0xF00F, "[16 32 16 0]", 0},
      {0x1111, "[0 12 4 12 4 12 4 12 4 0]", 0},
      // More runs: one period, its runs taken round it from a run of ink,
      // and the offset that puts bit 15 at the start of the line.
      {0xAAAA, "[4 4]", 0},
      {0x5555, "[4 4]", 4},
      {0x1115, "[4 12 4 12 4 4 4 4 4 12]", 52},
      {0x9249, "[4 8 4 8 4 8 4 8 8 8]", 52},
      // Ink at both ends joins into one run: no closing gap.
      {0xB6DB, "[8 4 8 4 8 4 8 4 12 4]", 56},
      {0xDB6D, "[8 4 8 4 8 4 8 4 12 4]", 52},
      // No exact array fits: the nearest that does, with the fewest bits
      // changed, and of those the latest.
      {0xAAAB, "[4 4]", 0},
      {0xAAAF, "[4 4 4 4 4 4 4 4 28 4]", 56},
  };
  open_document();
  call(15, {7});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.dash);
    EXPECT_EQ(written_by(113, {static_cast<std::int16_t>(k.bits)}),
              crlf(std::string(k.dash) + std::to_string(k.offset) + " setdash\n"));
    EXPECT_STREQ(state.user_dash, k.dash);
    EXPECT_EQ(state.user_dash_offset, k.offset);
  }
}

// What a Level 1 printer draws from a dash array and offset: 64 units, read
// off in units of 4 as bits, bit 15 first.
struct DrawnDash {
  bool ok = false;
  unsigned bits = 0;
  int numbers = 0;
};

DrawnDash draw_dash(const std::string& dash, int offset) {
  DrawnDash d;
  std::vector<int> lengths;
  if (dash.size() < 2 || dash.front() != '[' || dash.back() != ']') return d;
  for (std::size_t at = 1; at < dash.size() - 1;) {
    const int units = std::stoi(dash.substr(at));
    if (units < 0 || units % 4 != 0) return d;
    lengths.push_back(units / 4);
    at = dash.find(' ', at);
    if (at == std::string::npos) break;
    ++at;
  }
  d.numbers = static_cast<int>(lengths.size());
  int period = 0;
  for (int n : lengths) period += n;
  if (lengths.empty() || lengths.size() % 2 != 0 || period == 0 || 16 % period != 0 || offset % 4 != 0)
    return d;
  // The units of the array, ink or gap, repeated from the offset on.
  std::vector<bool> ink;
  for (std::size_t i = 0; i < lengths.size(); ++i) ink.insert(ink.end(), static_cast<std::size_t>(lengths[i]), i % 2 == 0);
  for (int b = 0; b < 16; ++b) {
    if (ink[static_cast<std::size_t>((offset / 4 + b) % period)]) d.bits |= 0x8000u >> b;
  }
  d.ok = true;
  return d;
}

// The runs of a style read from bit 15, the first of ink and perhaps empty,
// with a closing gap after a last run of ink: the array a style keeps when
// it fits.
std::string runs_from_bit_15(unsigned bits) {
  std::string dash = "[";
  unsigned expected = 1;
  int run = 0;
  for (int b = 0; b < 16; ++b) {
    if (((bits >> (15 - b)) & 1u) != expected) {
      dash += std::to_string(4 * run) + " ";
      run = 0;
      expected ^= 1u;
    }
    ++run;
  }
  dash += std::to_string(4 * run);
  if (expected == 1u) dash += " 0";
  return dash + "]";
}

// The numbers of the shortest exact array of a style: the changes between
// ink and gap round its shortest period.
int shortest_array(unsigned bits) {
  int period = 16;
  for (int p = 1; p < 16; p *= 2) {
    bool repeats = true;
    for (int b = 0; b < 16; ++b) repeats = repeats && (((bits >> b) & 1u) == ((bits >> ((b + p) % 16)) & 1u));
    if (repeats) {
      period = p;
      break;
    }
  }
  int changes = 0;
  for (int b = 0; b < period; ++b) changes += ((bits >> (15 - b)) & 1u) != ((bits >> (15 - (b + 1) % period)) & 1u);
  return changes;
}

TEST_F(AttributeOutput, EveryUserLineStyleFitsALevelOnePrinterAndDrawsItsBitsWhereAnArrayCan) {
  // The fewest bits by which each style differs from one whose shortest
  // array fits 11 numbers, found by walking the cube of 16-bit styles from
  // those that fit.
  std::vector<int> changes_needed(0x10000, -1);
  std::vector<unsigned> frontier;
  for (unsigned bits = 1; bits < 0xFFFFu; ++bits) {
    if (shortest_array(bits) <= 11) {
      changes_needed[bits] = 0;
      frontier.push_back(bits);
    }
  }
  for (std::size_t i = 0; i < frontier.size(); ++i) {
    for (int b = 0; b < 16; ++b) {
      const unsigned next = frontier[i] ^ (1u << b);
      if (changes_needed[next] < 0) {
        changes_needed[next] = changes_needed[frontier[i]] + 1;
        frontier.push_back(next);
      }
    }
  }

  open_document();
  int approximated = 0;
  std::size_t longest = 0;
  for (unsigned bits = 0; bits <= 0xFFFFu; ++bits) {
    call(113, {static_cast<std::int16_t>(bits)});
    const std::string dash = state.user_dash;
    longest = std::max(longest, dash.size());
    const DrawnDash drawn = draw_dash(dash, state.user_dash_offset);
    ASSERT_TRUE(drawn.ok) << bits << ": " << dash << " " << state.user_dash_offset;
    ASSERT_LE(drawn.numbers, 11) << dash;
    const std::string kept = runs_from_bit_15(bits);
    if (std::count(kept.begin(), kept.end(), ' ') < 11) {
      ASSERT_EQ(dash, kept) << "a style that fitted keeps its array";
      ASSERT_EQ(state.user_dash_offset, 0) << dash;
      ASSERT_EQ(drawn.bits, bits) << dash;
    } else if (changes_needed[bits] == 0) {
      ASSERT_EQ(drawn.bits, bits) << dash << " " << state.user_dash_offset;
      ASSERT_EQ(drawn.numbers, shortest_array(bits)) << dash;
    } else {
      ++approximated;
      ASSERT_EQ(std::popcount((drawn.bits ^ bits) & 0xFFFFu), changes_needed[bits]) << bits << ": " << dash;
    }
  }
  EXPECT_GT(approximated, 0);
  EXPECT_EQ(longest, kUserDashSize - 1) << "the buffer holds the longest, and no more";
}

TEST_F(AttributeOutput, FirstLineTypeCallWritesThePrologFirst) {
  open_workstation();
  call(15, {2});
  const std::string text = output();
  const std::string tail = crlf("UserSoP\n[44 20]0 setdash\n");
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST_F(AttributeOutput, LineTypeAndWidthAreWrittenAgainWhereAPageStarts) {
  open_document();
  call(15, {3});
  call_with_points(16, {}, {5, 0});
  // A shown page brings the printer back to solid lines of one unit; the
  // driver keeps the host's line state and writes it after the page start.
  call(4);
  mark();
  call(5, {}, 20);
  EXPECT_EQ(since_mark(), crlf("%End page\nshowpage svobj restore gr\ngs /svobj save def\n"
                               "%Begin page\nUserSoP\n[2 14]0 setdash\n5 setlinewidth\n"));
  mark();
  call(15, {3});
  call_with_points(16, {}, {5, 0});
  EXPECT_EQ(since_mark(), "") << "the printer has them again: nothing to write";
  // A page end that shows nothing keeps the printer's page as it is.
  EXPECT_EQ(written_by(5, {}, {}, 20), "");
}

TEST_F(AttributeOutput, OtherAttributeCallsWriteNothing) {
  open_document();
  struct Case {
    std::int16_t opcode;
    std::vector<std::int16_t> int_in;
    std::vector<std::int16_t> points;
    std::int16_t escape;
  };
  const Case cases[] = {
      {12, {}, {0, 40}, 0}, {13, {900}, {}, 0},   {17, {2}, {}, 0},      {18, {4}, {}, 0},
      {19, {}, {0, 64}, 0}, {20, {2}, {}, 0},    {21, {14}, {}, 0},     {22, {2}, {}, 0},
      {23, {2}, {}, 0},     {24, {4}, {}, 0},    {25, {2}, {}, 0},      {32, {2}, {}, 0},
      {39, {1, 1}, {}, 0},  {104, {0}, {}, 0},   {106, {1}, {}, 0},     {107, {20}, {}, 0},
      {108, {1, 1}, {}, 0}, {112, std::vector<std::int16_t>(16, 1), {}, 0},
      {133, {500}, {}, 0},  {134, {900}, {}, 0}, {5, {}, {10, 20}, 18501},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.opcode);
    EXPECT_EQ(written_by(k.opcode, k.int_in, k.points, k.escape), "");
  }
}

}  // namespace
}  // namespace psdrv::test
