// What the driver sends again at a new save level: the line state, the clip
// while clipping is on, and a forgotten "/mpf".
#include <gtest/gtest.h>

#include "core/driver_state.h"
#include "document/save_level.h"
#include "support/document_fixture.h"

namespace psdrv::test {
namespace {

using SaveLevel = DocumentTest;

const char* const kClip = "100 3199 500 3199 500 2899 100 2899 np mto lto lto lto clip np\n";

TEST_F(SaveLevel, APageStartWritesTheClipAgainWhileClippingIsOn) {
  open_document();
  call_with_points(129, {1}, {100, 100, 500, 400});
  call(4);
  mark();
  call(5, {}, 20);
  EXPECT_EQ(since_mark(), crlf(std::string("%End page\nshowpage svobj restore gr\ngs /svobj save def\n"
                                           "%Begin page\nUserSoP\n") + kClip));
  call_with_points(129, {0}, {});
  call(4);
  mark();
  call(5, {}, 20);
  EXPECT_EQ(since_mark(), crlf("%End page\nshowpage svobj restore gr\ngs /svobj save def\n"
                               "%Begin page\nUserSoP\n"))
      << "clipping off: nothing to send again";
}

TEST_F(SaveLevel, EveryNewSaveLevelForgetsTheMpfSent) {
  open_document();
  state.sent_mpf = 0;
  call(4);
  call(5, {}, 20);
  EXPECT_EQ(state.sent_mpf, kMpfNotSent) << "the page's restore brought back the preamble's /mpf";
  state.sent_mpf = 1;
  run(restart_page_save_level);
  EXPECT_EQ(state.sent_mpf, kMpfNotSent);
}

TEST_F(SaveLevel, AMidPageRestartResetsThePageStateAndSendsTheHeldState) {
  open_document();
  call(15, {3});
  call_with_points(16, {}, {5, 0});
  call_with_points(129, {1}, {100, 100, 500, 400});
  state.sent_font = 4;
  state.last_colour = 1;
  EXPECT_EQ(run(restart_page_save_level),
            crlf(std::string("svobj restore gr gs /svobj save def\n[2 14]0 setdash\n5 setlinewidth\n") + kClip));
  EXPECT_EQ(state.sent_font, kNothingSent);
  EXPECT_EQ(state.last_colour, kColourUnknown);
}

}  // namespace
}  // namespace psdrv::test
