// Documents that the driver wrote, printed the way a Level 1 printer would
// take them: at most 500 operands on the stack at any time, none left at a
// page end, and no memory kept by the drawing calls of a page, since a
// Level 1 printer only gets its memory back at the page's restore.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/printed_document_fixture.h"
#include "support/render.h"

namespace psdrv::test {
namespace {

class PrintedLimits : public PrintedDocumentTest {
 public:
  // The calls that the tables below make.
  void set(std::int16_t opcode, std::initializer_list<std::int16_t> int_in) { call(opcode, int_in); }
  void draw(std::int16_t opcode, std::vector<std::int16_t> points, std::vector<std::int16_t> words = {},
            std::int16_t sub_function = 0) {
    call_with_points(opcode, std::move(words), std::move(points), sub_function);
  }

 protected:
  // A solid fill with its outline.
  void SetUp() override {
    open_workstation();
    call(23, {1});
    call(25, {1});
    call(104, {1});
  }
  // A fresh driver and document, set up again.
  void restart() {
    fresh_load();
    std::filesystem::remove(document_path());
    SetUp();
  }
  void end_page() {
    call(4);
    call(5, {}, 20);
  }
  RenderResult print(bool measure_memory = false) {
    call(2);
    RenderOptions options;
    options.level1_operands = true;
    options.measure_memory = measure_memory;
    return render_postscript_file(document_path(), options);
  }
};

// count points in a zig-zag across the page, (x, y) alternating.
std::vector<std::int16_t> zigzag(int count, int top = 300) {
  std::vector<std::int16_t> words;
  for (int i = 0; i < count; ++i) {
    words.push_back(static_cast<std::int16_t>(200 + i * 2000 / count));
    words.push_back(static_cast<std::int16_t>(top + (i % 2) * 200));
  }
  return words;
}

// Sub-path boundaries every `every` points, as int_in takes them (the last
// boundary first).
std::vector<std::int16_t> breaks(int count, int every) {
  std::vector<std::int16_t> words;
  for (int end = count - every; end > 0; end -= every) {
    words.push_back(static_cast<std::int16_t>((end - 2) * 2));
  }
  return words;
}

// Curve flag bytes for as many points as int_in has bytes: sub-paths of
// twelve points, each with one curve from its second point on.
std::vector<std::int16_t> curve_flags(int count) {
  std::vector<std::int16_t> words;
  auto flag = [](int p) { return p % 12 == 0 ? 2 : p % 12 == 1 ? 1 : 0; };
  for (int i = 0; i < count && i / 2 < 128; i += 2) {
    words.push_back(static_cast<std::int16_t>(flag(i) | flag(i + 1) << 8));
  }
  return words;
}

struct LongList {
  const char* name;
  std::function<void(PrintedLimits&)> draw;
};

TEST_F(PrintedLimits, LongPointListsStayWithinFiveHundredOperands) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  const LongList lists[] = {
      {"420 markers", [](PrintedLimits& t) { t.draw(7, zigzag(420)); }},
      {"arrowed polyline of 300 points",
       [](PrintedLimits& t) {
         t.set(108, {1, 1});
         t.draw(6, zigzag(300));
       }},
      {"arrowed polyline of 2048 points",
       [](PrintedLimits& t) {
         t.set(108, {1, 1});
         t.draw(6, zigzag(2048));
       }},
      {"arrowed sub-path polyline of 600 points",
       [](PrintedLimits& t) {
         t.set(108, {1, 1});
         t.draw(136, zigzag(600), breaks(600, 150));
       }},
      {"round-ended polyline of 2048 points",
       [](PrintedLimits& t) {
         t.set(108, {2, 2});
         t.draw(6, zigzag(2048));
       }},
      {"sub-path fill of 400 points with its outline",
       [](PrintedLimits& t) { t.draw(137, zigzag(400), breaks(400, 100)); }},
      {"curved fill of 240 points in sub-paths with its outline",
       [](PrintedLimits& t) { t.draw(139, zigzag(240), curve_flags(240)); }},
      {"curved fill of 2048 points in sub-paths with its outline",
       [](PrintedLimits& t) { t.draw(139, zigzag(2048), curve_flags(2048)); }},
  };
  for (const LongList& list : lists) {
    SCOPED_TRACE(list.name);
    restart();
    list.draw(*this);
    end_page();
    const RenderResult r = print();
    EXPECT_TRUE(r.ok) << r.log;
    EXPECT_EQ(r.pages.size(), 1U) << r.log;
    if (r.pages.empty()) continue;
    EXPECT_GT(dark_fraction(r.pages[0], 200, 250, 2200, 550), 0.01) << "the drawing is there";
  }
}

TEST_F(PrintedLimits, CurvesCutShortLeaveNothingOnThePage) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  // Curves flagged at their first point, with one, two or three points
  // after it where a curve needs three; four of them on each of three pages.
  for (int page = 0; page < 3; ++page) {
    draw(138, {200, 1200, 400, 1400}, {1});
    draw(138, {600, 1200, 800, 1400, 1000, 1200}, {1});
    draw(139, {1200, 1200, 1400, 1400, 1600, 1200}, {1 | 1 << 8});
    draw(11, {1800, 1200, 2000, 1400}, {1}, 12);
    end_page();
  }
  const RenderResult r = print();
  EXPECT_TRUE(r.ok) << r.log;
  ASSERT_EQ(r.pages.size(), 3U) << r.log;
  // The points a curve lacks are joined by straight lines.
  EXPECT_TRUE(ink_at(r.pages[2], 300, 1300));
  EXPECT_TRUE(ink_at(r.pages[2], 900, 1300));
  EXPECT_TRUE(ink_at(r.pages[2], 1900, 1300));
}

struct Repeated {
  const char* name;
  std::function<void(PrintedLimits&)> setup;
  std::function<void(PrintedLimits&)> draw;
};

void nothing(PrintedLimits&) {}

// Every drawing call but the pattern fills, whose pattern text is a new
// string in the printer's memory each time, as the document's format has it.
const Repeated kRepeated[] = {
    {"circle", nothing, [](PrintedLimits& t) { t.draw(11, {500, 500, 0, 0, 100, 0}, {}, 4); }},
    {"ellipse", nothing, [](PrintedLimits& t) { t.draw(11, {500, 500, 100, 50}, {}, 5); }},
    {"sub-path fill with its outline", nothing,
     [](PrintedLimits& t) {
       t.draw(137, {100, 100, 200, 100, 200, 200, 300, 300, 400, 300, 400, 400}, {6});
     }},
    {"arrowed polyline", [](PrintedLimits& t) { t.set(108, {1, 1}); },
     [](PrintedLimits& t) { t.draw(6, {100, 100, 500, 500, 900, 100}); }},
    {"arrowed sub-path polyline", [](PrintedLimits& t) { t.set(108, {1, 1}); },
     [](PrintedLimits& t) { t.draw(136, {100, 100, 500, 500, 900, 100, 1300, 500}, {0}); }},
    {"round-ended polyline", [](PrintedLimits& t) { t.set(108, {2, 2}); },
     [](PrintedLimits& t) { t.draw(6, {100, 100, 500, 500, 900, 100}); }},
    {"polyline with one round end", [](PrintedLimits& t) { t.set(108, {2, 0}); },
     [](PrintedLimits& t) { t.draw(6, {100, 100, 500, 500}); }},
    {"markers", nothing, [](PrintedLimits& t) { t.draw(7, {100, 100, 500, 500}); }},
    {"fill area", nothing, [](PrintedLimits& t) { t.draw(9, {100, 100, 200, 100, 200, 200}); }},
    {"curved fill in sub-paths", nothing,
     [](PrintedLimits& t) {
       t.draw(139, {100, 100, 200, 300, 300, 300, 400, 100, 500, 100, 600, 300, 700, 100},
              {1, 0, 2});
     }},
    {"bar with a tint", [](PrintedLimits& t) { t.set(23, {2}); t.set(24, {4}); },
     [](PrintedLimits& t) { t.draw(11, {100, 100, 300, 300}, {}, 1); }},
    {"arc with round ends", [](PrintedLimits& t) { t.draw(16, {9, 0}); t.set(108, {2, 2}); },
     [](PrintedLimits& t) { t.draw(11, {500, 500, 0, 0, 0, 0, 100, 0}, {0, 900}, 2); }},
    {"arc with arrowheads", [](PrintedLimits& t) { t.set(108, {1, 1}); },
     [](PrintedLimits& t) { t.draw(11, {500, 500, 0, 0, 0, 0, 100, 0}, {0, 900}, 2); }},
    {"pies", nothing,
     [](PrintedLimits& t) {
       t.draw(11, {500, 500, 0, 0, 0, 0, 100, 0}, {0, 900}, 3);
       t.draw(11, {500, 500, 100, 50}, {0, 900}, 7);
     }},
    {"rounded rectangles", nothing,
     [](PrintedLimits& t) {
       t.draw(11, {100, 100, 500, 400}, {}, 8);
       t.draw(11, {100, 100, 500, 400}, {}, 9);
     }},
    {"clip rectangle", nothing, [](PrintedLimits& t) { t.draw(129, {100, 100, 2000, 2000}, {1}); }},
};

// What a thousand more calls keep on their page: the memory of a page of
// 3,000 calls less that of a page of 1,000, each against an empty page
// before it in a document of its own. What the first calls take once (a
// chunk of the interpreter's own, which the layout of the preamble's
// memory decides) is the same in both and does not count.
TEST_F(PrintedLimits, AThousandDrawingCallsKeepNoMemoryOnTheirPage) {
  PSDRV_SKIP_WITHOUT_GHOSTSCRIPT();
  constexpr int kCalls = 1000;
  constexpr long kBytesPerCall = 8;
  for (const Repeated& c : kRepeated) {
    SCOPED_TRACE(c.name);
    const auto kept = [&](int calls) -> long {
      restart();
      c.setup(*this);
      end_page();  // page 1: nothing drawn
      for (int i = 0; i < calls; ++i) c.draw(*this);
      end_page();
      const RenderResult r = print(true);
      EXPECT_TRUE(r.ok) << r.log;
      if (r.page_memory.size() != 2U) {
        ADD_FAILURE() << r.log;
        return 0;
      }
      return memory_kept(r.page_memory[0], r.page_memory[1]);
    };
    const long few = kept(kCalls);
    const long many = kept(3 * kCalls);
    EXPECT_LT(many - few, kBytesPerCall * 2 * kCalls) << few << " bytes for 1,000 calls, " << many
                                                     << " for 3,000";
  }
}

}  // namespace
}  // namespace psdrv::test
