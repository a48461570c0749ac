// What the line type, line width and user line style calls write to the
// printer, byte for byte.
#include <gtest/gtest.h>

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
  };
  const Case cases[] = {
      // A list of odd length ends in a gap of 0, so that the printer, which
      // repeats the list, keeps on and off where the bits have them.
      {0xFFFF, "[64 0]"},
      {0x0000, "[0 64]"},
      {0xFF00, "[32 32]"},
      {0x0F0F, "[0 16 16 16 16 0]"},
      {0x8000, "[4 60]"},
      {0x0001, "[0 60 4 0]"},
      {0x7FFF, "[0 4 60 0]"},
      {0x8001, "[4 56 4 0]"},
      {0xF00F, "[16 32 16 0]"},
      // Every run is written, however many there are.
      {0xAAAA, "[4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4]"},
      {0xAAAF, "[4 4 4 4 4 4 4 4 4 4 4 4 16 0]"},
      {0x1115, "[0 12 4 12 4 12 4 4 4 4 4 0]"},
      // The longest text.
      {0x5555, "[0 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 0]"},
  };
  open_document();
  call(15, {7});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.dash);
    EXPECT_EQ(written_by(113, {static_cast<std::int16_t>(k.bits)}), crlf(std::string(k.dash) + "0 setdash\n"));
    EXPECT_STREQ(state.user_dash, k.dash);
  }
  EXPECT_EQ(std::strlen("[0 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 0]"), kUserDashSize - 1);
}

TEST_F(AttributeOutput, EveryUserLineStyleDrawsItsSixteenBits) {
  // Read back as on, off, on, off ... units of 4, every pattern gives its
  // own 16 bits, and an even count of numbers.
  open_document();
  for (unsigned bits = 0; bits <= 0xFFFFu; ++bits) {
    call(113, {static_cast<std::int16_t>(bits)});
    const std::string dash = state.user_dash;
    ASSERT_EQ(dash.front(), '[') << bits;
    ASSERT_EQ(dash.back(), ']') << bits;
    unsigned drawn = 0;
    int position = 16;
    int numbers = 0;
    for (std::size_t at = 1; at < dash.size() - 1;) {
      const int units = std::stoi(dash.substr(at));
      ASSERT_EQ(units % 4, 0) << dash;
      for (int b = 0; b < units / 4; ++b) {
        --position;
        ASSERT_GE(position, 0) << dash;
        if (numbers % 2 == 0) drawn |= 1u << position;
      }
      ++numbers;
      at = dash.find(' ', at);
      if (at == std::string::npos) break;
      ++at;
    }
    ASSERT_EQ(position, 0) << dash;
    ASSERT_EQ(numbers % 2, 0) << dash;
    ASSERT_EQ(drawn, bits) << dash;
  }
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
