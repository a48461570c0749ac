// Open, close, clear and update workstation, the inquiries and the ports
// that the open call chooses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/driver_header.h"
#include "core/driver_state.h"
#include "document/page_framing.h"
#include "support/document_fixture.h"

namespace psdrv::test {
namespace {

using Workstation = DocumentTest;

const std::vector<std::int16_t> kOpenInquiry = {
    2549, 3299, 1, 85, 85, 0, 7, 150, 8, 0, 9, 24, 16, 16, 11, 1, 2, 3, 4, 5, 6, 7, 8,
    9, 10, 3, 0, 3, 3, 3, 0, 3, 0, 3, 2, 0, 1, 1, 0, -1, 0, 0, 0, 0, -1};
const std::vector<std::int16_t> kOpenPoints = {4, 4, 300, 300, 1, 0, 150, 0, 32, 32, 1500, 1500};

TEST_F(Workstation, OpenRepliesWithTheInquiryTablesAndKeepsTheHandle) {
  const HostCall open = open_workstation();
  EXPECT_EQ(open.result, 1);
  EXPECT_EQ(open.control[6], 7);
  EXPECT_EQ(open.control[4], 45);
  EXPECT_EQ(open.control[2], 6);
  EXPECT_EQ(open.int_out, kOpenInquiry);
  EXPECT_EQ(open.pts_out, kOpenPoints);
  EXPECT_EQ(state.prolog_pending, 1);
}

TEST_F(Workstation, OpenReportsThePageLessTheMargins) {
  files.add_file("C:\\DRIVER\\POSTSCPT.CNF", "margins(36 36 36 36)\r\n");
  const HostCall open = open_workstation();
  std::vector<std::int16_t> expected = kOpenInquiry;
  expected[0] = 2249;
  expected[1] = 2999;
  EXPECT_EQ(open.int_out, expected);
  EXPECT_EQ(call(102, {0}).int_out, expected) << "opcode 102 reports the same frame";
}

TEST_F(Workstation, FailedOpenReturnsHandleZeroAndNoTables) {
  files.refuse_open = true;
  files.refuse_create = true;
  const HostCall open = open_workstation();
  EXPECT_EQ(open.control[6], 0);
  EXPECT_EQ(open.result, 0);
  EXPECT_EQ(open.control[4], 0);
  EXPECT_EQ(open.control[2], 0);
  EXPECT_EQ(state.prolog_pending, 1) << "the per-document settings are reset all the same";
  EXPECT_EQ(state.copies, 1);
}

TEST_F(Workstation, PortTypeWithoutADeviceFailsTheOpenAndWritesNothing) {
  for (std::int16_t type : {4, 100, 254}) {
    fresh_load();
    std::vector<std::int16_t> words = open_words();
    words[11] = type;
    const HostCall open = open_workstation(words);
    EXPECT_EQ(open.control[6], 0) << type;
    call(10);
    call(2);
    EXPECT_TRUE(files.write_sizes().empty()) << type;
  }
}

struct PortCase {
  std::uint16_t page_word;
  std::vector<std::int16_t> extra;  // words from int_in[12] on
  std::uint16_t port_type;
  std::uint8_t port_number;
  std::int16_t max_x, max_y;
};

TEST_F(Workstation, PageAndPortWordChoosesPageSizeAndPort) {
  const PortCase cases[] = {
      {0x1503, {}, kPortInterpreter, 0, 2480, 3506},
      {0x00FF, {}, kPortSerial, 0, 2549, 3299},  // the header's port: first serial port
      {0x2902, {1}, kPortParallel, 1, 3299, 5099},
      {0x0301, {2}, kPortSerial, 2, 1649, 2549},
      {0x3CFF, {}, kPortSerial, 0, 2549, 3299},
  };
  for (const PortCase& c : cases) {
    fresh_load();
    std::vector<std::int16_t> words(12, 0);
    words[11] = static_cast<std::int16_t>(c.page_word);
    words.insert(words.end(), c.extra.begin(), c.extra.end());
    open_workstation(words);
    EXPECT_EQ(state.port_type, c.port_type) << std::hex << c.page_word;
    EXPECT_EQ(state.port_number, c.port_number) << std::hex << c.page_word;
    EXPECT_EQ(state.page_max_x, c.max_x) << std::hex << c.page_word;
    EXPECT_EQ(state.page_max_y, c.max_y) << std::hex << c.page_word;
  }
}

TEST_F(Workstation, OutputNameEndsAtZeroOrAtTheLastWordGiven) {
  std::vector<std::int16_t> words = open_words(0, "C:\\A.PS");
  words.push_back('X');  // after the zero: not part of the name
  open_workstation(words);
  EXPECT_STREQ(state.output_name, "C:\\A.PS");

  fresh_load();
  words = open_words(0, "C:\\LONGNAME.PS");
  words.resize(12 + 8);  // the host counts only "C:\LONGN"
  open_workstation(words);
  EXPECT_STREQ(state.output_name, "C:\\LONGN");

  fresh_load();
  words.assign(12, 0);
  for (int i = 0; i < 80; ++i) words.push_back('A');
  open_workstation(words);
  EXPECT_EQ(std::string(state.output_name), std::string(66, 'A')) << "66 characters at most";
}

TEST_F(Workstation, ShortOpenKeepsThePageOfThePreviousDocument) {
  open_workstation(open_words(21));
  call(2);
  HostCall c;
  c.control[0] = 1;
  c.int_in = std::vector<std::int16_t>(10, 0);
  driver_header.port_index = 6;  // the DOS file of the last open
  call(c, 0);
  driver_header.port_index = 3;
  EXPECT_EQ(state.page_max_x, 2480);
  EXPECT_EQ(state.page_max_y, 3506);
}

TEST_F(Workstation, OpenWithTheLastDocumentStillOpenDeliversIt) {
  open_document();
  call(4);
  open_workstation(open_words(0, "C:\\SECOND.PS"));
  EXPECT_EQ(files.open_handles(), 1) << "the first file was closed";
  EXPECT_NE(files.contents(kDocumentFile).find("UserSoP"), std::string::npos)
      << "what the first document wrote reached its file";
  call(2);
  EXPECT_EQ(files.open_handles(), 0);
}

// Putting the driver back into its loaded state delivers a document that
// was never closed and gives back its buffer and handle.
TEST_F(Workstation, FreshLoadDeliversAnOpenDocument) {
  open_document();
  call(4);
  ASSERT_EQ(files.contents(kDocumentFile).find("UserSoP"), std::string::npos)
      << "the page start still waits in the buffer";
  fresh_load();
  EXPECT_NE(files.contents(kDocumentFile).find("UserSoP"), std::string::npos);
  EXPECT_EQ(files.open_handles(), 0);
  EXPECT_EQ(memory.outstanding(), 0);
  EXPECT_EQ(state.out_buffer, nullptr);
}

TEST_F(Workstation, ExtendedInquiryTables) {
  open_document();
  HostCall extended = call(102, {1});
  EXPECT_EQ(extended.result, 1);
  EXPECT_EQ(extended.control[4], 45);
  EXPECT_EQ(extended.control[2], 6);
  EXPECT_EQ(extended.int_out[14], 1494);
  EXPECT_EQ(extended.int_out[15], 128);
  EXPECT_EQ(extended.int_out[19], 0);
  EXPECT_EQ(extended.int_out[23], 300);
  EXPECT_EQ(extended.pts_out, (std::vector<std::int16_t>{99, 99, 99, 99, 0, 0, 0, 0, 0, 0, 0, 0}));
  state.clip_on = 1;
  EXPECT_EQ(call(102, {1}).int_out[19], 1);
  EXPECT_EQ(call(102, {0}).int_out, kOpenInquiry);
}

TEST_F(Workstation, LoadFontsRepliesZeroAndLeavesThePrologPending) {
  open_workstation();
  const HostCall fonts = call(119);
  EXPECT_EQ(fonts.control[4], 1);
  EXPECT_EQ(fonts.int_out[0], 0);
  EXPECT_EQ(fonts.result, 0);
  EXPECT_EQ(state.prolog_pending, 1);
}

TEST_F(Workstation, UpdateThenClearShowsThePageClearAloneDoesNot) {
  open_document();
  EXPECT_EQ(written_by(3), "");
  call(4);
  EXPECT_EQ(written_by(3),
            crlf("%End page\nshowpage svobj restore gr\ngs /svobj save def\n%Begin page\nUserSoP\n"));
}

// What the host asks before a call that ends the page: whether the page was
// drawn on and is not marked, so that its end shows nothing.
TEST_F(Workstation, ThePageInHandKnowsWhetherItWasDrawnOnAndIsNotMarked) {
  open_document();
  EXPECT_FALSE(page_drawn_unmarked()) << "the prolog draws nothing";
  call_with_points(16, {}, {5, 0});
  EXPECT_FALSE(page_drawn_unmarked()) << "a line width is no drawing";
  call_with_points(6, {}, {100, 100, 200, 200});
  EXPECT_TRUE(page_drawn_unmarked());
  call(4);
  EXPECT_FALSE(page_drawn_unmarked()) << "marked";
  call(5, {}, 20);
  EXPECT_FALSE(page_drawn_unmarked()) << "a new page";
  call_with_points(11, {}, {100, 100, 200, 200}, 1);
  EXPECT_TRUE(page_drawn_unmarked()) << "a bar";
  const std::string before = output();
  call(5, {}, 20);
  EXPECT_EQ(output(), before) << "an unmarked page is not shown";
  EXPECT_FALSE(page_drawn_unmarked()) << "every page end starts afresh";
  call(5, {'A', 'B'}, 25);
  EXPECT_FALSE(page_drawn_unmarked()) << "alpha text marks its page";
  call(5, {}, 20);
  call_with_points(6, {}, {100, 100, 200, 200});
  open_workstation();
  EXPECT_FALSE(page_drawn_unmarked()) << "a new document";
}

TEST_F(Workstation, AlphaPageInquiry) {
  open_document();
  const HostCall reply = call(5, {}, 24);
  EXPECT_EQ(reply.control[4], 7);
  EXPECT_EQ(reply.result, 0);
  EXPECT_EQ(std::vector<std::int16_t>(reply.int_out.begin(), reply.int_out.begin() + 7),
            (std::vector<std::int16_t>{1, 3300, 50, 66, 1, 30, 80}));
  EXPECT_EQ(since_mark(), "");
}

TEST_F(Workstation, SettingEscapesStoreTheirValues) {
  open_workstation();
  call(5, {0}, 28);
  EXPECT_EQ(state.copies, 1);
  call(5, {-3}, 28);
  EXPECT_EQ(state.copies, 1);
  call(5, {4}, 28);
  EXPECT_EQ(state.copies, 4);
  call(5, {2}, 27);
  EXPECT_EQ(state.landscape, 2);
  call(5, {5, 7, 9}, 32);
  EXPECT_EQ(state.image_mode, 0);
  EXPECT_EQ(state.image_limit_low, 7);
  EXPECT_EQ(state.image_limit_high, 9);
  call(5, {4, -1, 0}, 32);
  EXPECT_EQ(state.image_mode, 4);
  EXPECT_EQ(state.prolog_pending, 0) << "escape 32 triggers the prolog";
}

TEST_F(Workstation, LandscapeAfterThePrologDoesNotTurnThePage) {
  open_document();
  call(5, {1}, 27);
  EXPECT_EQ(state.page_max_x, 2549);
  EXPECT_EQ(state.page_max_y, 3299);
}

TEST_F(Workstation, UnknownEscapesReturnNothingAndTriggerThePrologue) {
  for (std::int16_t escape : {19, 33}) {
    fresh_load();
    files = SimDosFiles{};
    open_workstation();
    const HostCall reply = call(5, {1, 2, 3}, escape);
    EXPECT_EQ(reply.control[4], 0);
    EXPECT_EQ(state.prolog_pending, 0) << escape;
  }
}

}  // namespace
}  // namespace psdrv::test
