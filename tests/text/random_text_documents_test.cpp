// Documents made of random sequences of the text calls, among page ends,
// clipping and line changes, printed by Ghostscript near a Level 1
// printer's limits: whatever the host sends, no PostScript error, at most
// 500 operands, and an empty operand stack at every page end.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/driver_state.h"
#include "support/printed_document_fixture.h"
#include "support/render.h"
#include "text/text_fixture.h"

namespace psdrv::test {
namespace {

constexpr int kDocuments = 24;
constexpr int kCallsPerDocument = 70;

// Each parameter value makes one document. SetUp opens it with two usable fonts, one cut short and
// one whose file does not exist, and random_call() then adds calls. Everything random comes from
// the one generator, so an extra draw anywhere changes all that follows it.
class RandomTextDocuments : public PrintedDocumentTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    // Seeding must come first, because define() below already draws from the generator. Parameter
    // 0 gives seed 17, parameter 1 gives 7936. The same seed repeats a document only with the same
    // compiler and library: the distribution's results and the order in which call arguments are
    // evaluated are not fixed by the language.
    random.seed(static_cast<unsigned>(GetParam()) * 7919U + 17U);
    // The directory has to exist before put_font(), since an ofstream does not create it and a
    // failed write would go unnoticed.
    std::filesystem::create_directories(root / "PSFONTS");
    put_font("COPY.PFA", "%!PS-AdobeFont-1.0: PsdrvCopy\n/PsdrvCopy /Helvetica findfont definefont pop\n");
    put_font("BCOPY.PFB", pfb_segment(1, "/PsdrvBCopy /Times-Roman findfont definefont pop\n") + pfb_end());
    // Just the first 20 bytes are kept and no end segment follows, so the file stops in the middle
    // of its data.
    put_font("CUT.PFB", pfb_segment(1, "/PsdrvCut /Courier findfont definefont pop\n").substr(0, 20));
    open_workstation();
    std::snprintf(state.font_dir, sizeof state.font_dir, "c:\\PSFONTS\\");
    define(300, 0, "PsdrvCopy", "COPY");
    define(301, 0, "PsdrvBCopy", "BCOPY");
    define(302, 1, "PsdrvCut", "CUT");
    define(303, 0, "NoSuchFont", "MISSING");
  }
  void put_font(const char* name, const std::string& bytes) {
    std::ofstream(root / "PSFONTS" / name, std::ios::binary) << bytes;
  }
  void define(std::int16_t face, std::int16_t encode, const std::string& name, const char* file) {
    HostCall c = define_font_call(0, face, static_cast<std::int16_t>(pick(0, 1) == 0 ? 0 : 1), encode, name, file);
    call(c);
  }
  // Both ends are included.
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }
  // Six words in ten are printable; the others are spread evenly over the full 16-bit range,
  // control codes with 0 among them, codes from 127, and the characters that matter in PostScript
  // strings or comments.
  std::int16_t word() {
    switch (pick(0, 9)) {
      case 0: return static_cast<std::int16_t>(pick(-32768, 32767));
      case 1: return static_cast<std::int16_t>(pick(0, 31));
      case 2: return static_cast<std::int16_t>(pick(127, 255));
      case 3: return static_cast<std::int16_t>("()\\%"[pick(0, 3)]);
      default: return static_cast<std::int16_t>(pick(32, 126));
    }
  }
  std::vector<std::int16_t> words(int max) {
    std::vector<std::int16_t> w(static_cast<std::size_t>(pick(0, max)));
    for (auto& x : w) x = word();
    return w;
  }
  // One in ten may lie anywhere in 16 bits. The others stay on the page or a little off its edges,
  // so that most documents still draw something.
  std::int16_t coordinate() { return static_cast<std::int16_t>(pick(0, 9) == 0 ? pick(-32768, 32767) : pick(-100, 3400)); }
  std::vector<std::int16_t> points(int n) {
    std::vector<std::int16_t> p;
    for (int i = 0; i < 2 * n; ++i) p.push_back(coordinate());
    return p;
  }
  std::vector<std::int16_t> alpha_words() {
    std::vector<std::int16_t> w;
    const int n = pick(0, 128);
    // There are 19 commands, so the index runs from 0 to 18; 19 would pick the terminating zero.
    // Adding a command means raising that limit too.
    const char commands[] = "0123456789CDEFWXYZA";
    for (int i = 0; i < n; ++i) {
      switch (pick(0, 9)) {
        case 0: w.push_back(18); w.push_back(commands[pick(0, 18)]); break;
        case 1: w.push_back(static_cast<std::int16_t>(pick(0, 1) == 0 ? 10 : 13)); break;
        case 2: w.push_back(word()); break;
        default: w.push_back(static_cast<std::int16_t>(pick(32, 126))); break;
      }
    }
    // About one list in 21 ends with a 12, the code that ends a page of alpha text. word() can
    // also put one in the middle.
    if (pick(0, 20) == 0) w.push_back(12);
    return w;
  }
  void random_call() {
    switch (pick(0, 17)) {
      case 0: call_with_points(8, words(128), points(1)); break;
      case 1: call_with_points(11, words(128), points(2), 10); break;
      case 2: {
        // One n serves both lists, because this call needs a point for each character. An n of 0
        // sends both empty.
        const int n = pick(0, 128);
        std::vector<std::int16_t> w(static_cast<std::size_t>(n));
        for (auto& x : w) x = word();
        call_with_points(11, w, points(n), 11);
        break;
      }
      case 3: call_with_points(5, alpha_words(), {}, 25); break;
      case 4: call_with_points(5, {}, points(2), 21); break;
      case 5: call(21, {static_cast<std::int16_t>(std::vector<int>{1, 2, 14, 128, 300, 301, 302, 303}[pick(0, 7)])}); break;
      case 6: call(106, {static_cast<std::int16_t>(pick(0, 15))}); break;
      case 7: call(13, {static_cast<std::int16_t>(pick(-3600, 3600))}); break;
      // The ranges go past the alignments in use at both ends, so values the driver has no
      // alignment for are sent as well.
      case 8: call(39, {static_cast<std::int16_t>(pick(-1, 3)), static_cast<std::int16_t>(pick(-1, 6))}); break;
      case 9: call(107, {static_cast<std::int16_t>(pick(0, 200))}); break;
      case 10: call_with_points(12, {}, {0, coordinate()}); break;
      case 11: call_with_points(5, {}, {coordinate(), coordinate()}, 18501); break;
      case 12: call(22, {static_cast<std::int16_t>(pick(0, 15))}); break;
      case 13: call(4); call(5, {}, 20); break;
      case 14: call_with_points(129, {static_cast<std::int16_t>(pick(0, 1))}, points(2)); break;
      case 15: call(15, {static_cast<std::int16_t>(pick(1, 7))}); break;
      case 16: {
        HostCall c = define_font_call(0, 304, 0, 0, "LateFont", nullptr);  // after the prolog
        call(c);
        break;
      }
      default: call(3); break;
    }
  }

  std::mt19937 random;
};

TEST_P(RandomTextDocuments, PrintWithoutError) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  for (int i = 0; i < kCallsPerDocument; ++i) random_call();
  call(4);
  call(2);
  // The render helper holds the document to 500 operands and checks the
  // stack at every page end, as a Level 1 printer would.
  const RenderResult r = render_postscript(document());
  EXPECT_TRUE(r.ok) << r.log;
}

// Range leaves out its upper end, so the parameters are 0 to 23. Each is a test of its own, and a
// failing document can be run again alone by its number.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomTextDocuments, ::testing::Range(0, kDocuments));

}  // namespace
}  // namespace psdrv::test
