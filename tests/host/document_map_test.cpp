// The document map: the bytes each call wrote, as a driver with a buffer
// delivers them (in blocks, often after the call that wrote them), the
// bytes an include call copied from its file, the lines of that file, and
// the places of an interpreter's errors.
#include "document_map.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "included_frame.h"
#include "map_text.h"
#include "record_store.h"

namespace psdrv::host {
namespace {

constexpr CallMark open_call(int line) { return {line, 1, 0}; }
constexpr CallMark close_call(int line) { return {line, 2, 0}; }
constexpr CallMark polyline(int line) { return {line, 6, 0}; }
constexpr CallMark include_call(int line) { return {line, 5, 30}; }
constexpr CallMark attribute(int line) { return {line, 17, 0}; }

// A driver's output channel as the map sees it: bytes wait in a buffer of
// `buffer` bytes, which a full buffer and the close hand to the device, in
// pieces of at most `piece` bytes (a file takes a buffer at once, a port
// byte by byte).
class Driver {
 public:
  explicit Driver(DocumentMap& map, std::size_t buffer = 1024, std::size_t piece = 1024)
      : map_(map), buffer_(buffer), piece_(piece) {}

  void call(const CallMark& mark, std::string_view bytes, std::int16_t result = 0,
            const IncludedSource& source = {}) {
    map_.call_begins(mark, held_.size());
    if (result == 1 || mark.opcode != 1) write(bytes);
    if (mark.opcode == 2) flush();
    map_.call_ends(result, held_.size(), source);
  }
  // The host closes the channel of a document never closed.
  void close_channel() {
    flush();
    map_.document_closed();
  }
  void write(std::string_view bytes) {
    for (const char c : bytes) {
      if (held_.size() == buffer_) flush();
      held_ += c;
    }
  }
  void flush() {
    for (std::size_t at = 0; at < held_.size(); at += piece_) {
      const std::string_view part = std::string_view(held_).substr(at, piece_);
      map_.take(reinterpret_cast<const std::uint8_t*>(part.data()), part.size());
      if (after_block) after_block(delivered_.size() + at, part);
    }
    delivered_ += held_;
    held_.clear();
  }
  const std::string& delivered() const { return delivered_; }

  // Told of every piece that left, with its position among all bytes.
  std::function<void(std::uint64_t, std::string_view)> after_block;

 private:
  DocumentMap& map_;
  std::size_t buffer_;
  std::size_t piece_;
  std::string held_;
  std::string delivered_;
};

void expect_call(const DocumentMap& map, std::uint64_t index, std::uint32_t document,
                 std::uint64_t first, std::uint64_t count, int tag) {
  SCOPED_TRACE("call " + std::to_string(index));
  ASSERT_LT(index, map.calls());
  const MappedCall call = map.call(index);
  EXPECT_EQ(call.document, document);
  EXPECT_EQ(call.first, first);
  EXPECT_EQ(call.count, count);
  EXPECT_EQ(call.tag, tag);
}

TEST(DocumentMap, EachCallHoldsTheBytesItWroteWhenEverTheyLeft) {
  DocumentMap map;
  Driver driver(map, 16);
  driver.call(open_call(1), "%!PS-Adobe-1.0\r\n", 1);  // 16 bytes: still in the buffer
  driver.call(attribute(2), "");
  driver.call(polyline(3), std::string(40, 'p'));  // the buffer leaves twice during it
  driver.call(attribute(4), "");
  driver.call(close_call(5), "%%EOF\r\n");
  ASSERT_EQ(map.calls(), 5u);
  expect_call(map, 0, 1, 0, 16, 1);
  expect_call(map, 1, 1, 16, 0, 2);
  expect_call(map, 2, 1, 16, 40, 3);
  expect_call(map, 3, 1, 56, 0, 4);
  expect_call(map, 4, 1, 56, 7, 5);
  ASSERT_EQ(map.documents(), 1u);
  EXPECT_EQ(map.document(0).size, driver.delivered().size());
  EXPECT_EQ(map.document(0).calls, 5u);

  const std::optional<ByteOrigin> at = map.origin(1, 20, 20);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->first.index, 3u);
  EXPECT_EQ(at->last.index, 3u);
  EXPECT_EQ(at->last.call.tag, 3);
  EXPECT_FALSE(at->included);
  // A stretch over several calls names its first and its last.
  const std::optional<ByteOrigin> over = map.origin(1, 10, 60);
  ASSERT_TRUE(over);
  EXPECT_EQ(over->first.index, 1u);
  EXPECT_EQ(over->last.index, 5u);
  EXPECT_EQ(error_trace_line("job.calls", *over),
            "psdrv: the PostScript error arose in the output of job.calls:1-5 (5 calls, "
            "open_workstation to close_workstation)");
  // Beyond the document: its last byte.
  EXPECT_EQ(map.origin(1, 500, 500)->last.index, 5u);
  EXPECT_FALSE(map.origin(2, 0, 0));
  EXPECT_FALSE(map.origin(0, 0, 0));
}

TEST(DocumentMap, DocumentsCountGoodOpensAndCallsCountFromTheLoadAndTheOpen) {
  DocumentMap map;
  Driver driver(map);
  driver.call(attribute(1), "");             // no document yet
  driver.call(open_call(2), "", 0);          // a failed open makes none
  driver.call(open_call(3), "AAAA", 1);      // document 1
  driver.call(polyline(4), "BB");
  driver.call(close_call(5), "C");
  driver.call(attribute(6), "");             // between documents
  driver.call(open_call(7), "DDD", 1);       // document 2, closed by the host
  driver.call(polyline(8), "EE");
  driver.close_channel();

  expect_call(map, 0, 0, 0, 0, 1);
  expect_call(map, 1, 0, 0, 0, 2);
  expect_call(map, 2, 1, 0, 4, 3);
  expect_call(map, 4, 1, 6, 1, 5);
  expect_call(map, 5, 0, 0, 0, 6);
  expect_call(map, 6, 2, 0, 3, 7);
  expect_call(map, 7, 2, 3, 2, 8);
  ASSERT_EQ(map.documents(), 2u);
  EXPECT_EQ(map.document(0).size, 7u);
  EXPECT_EQ(map.document(1).size, 5u);
  EXPECT_EQ(map.document(1).first_call, 6u);

  const std::optional<ByteOrigin> second = map.origin(2, 4, 4);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->document, 2u);
  EXPECT_EQ(second->last.index, 8u) << "from the load";
  EXPECT_EQ(second->last.in_document, 2u) << "from the open";
}

// A host that opens again with a document open: the driver delivers the
// old one's buffer first, during the new open; those bytes stay the old
// document's.
TEST(DocumentMap, TheBytesAnOpenDeliversOfTheDocumentBeforeAreThatDocuments) {
  DocumentMap map;
  Driver driver(map);
  driver.call(open_call(1), "OLD-", 1);
  driver.call(polyline(2), "old");
  map.call_begins(open_call(3), 7);
  const std::string old_bytes = "OLD-old";
  map.take(reinterpret_cast<const std::uint8_t*>(old_bytes.data()), old_bytes.size());
  map.call_ends(1, 5);  // the new header, buffered
  const std::string new_bytes = "NEW-!";
  map.take(reinterpret_cast<const std::uint8_t*>(new_bytes.data()), new_bytes.size());
  map.document_closed();
  ASSERT_EQ(map.documents(), 2u);
  EXPECT_EQ(map.document(0).size, 7u);
  EXPECT_EQ(map.document(1).size, 5u);
  expect_call(map, 2, 2, 0, 5, 3);
}

// When the device fails while that open delivers the old document's last
// bytes, no byte leaves the driver any more: the old document holds what
// its device took, and the new one nothing.
TEST(DocumentMap, BytesThatNeverLeftAreNoDocumentsBytes) {
  DocumentMap map;
  Driver driver(map);
  driver.call(open_call(1), "OLD-", 1);
  driver.call(polyline(2), "old");
  map.call_begins(open_call(3), 7);
  map.take(reinterpret_cast<const std::uint8_t*>("OLD"), 3);  // then the output is off
  map.call_ends(1, 0);
  map.document_closed();
  ASSERT_EQ(map.documents(), 2u);
  EXPECT_EQ(map.document(0).size, 7u) << "what the driver wrote";
  EXPECT_EQ(map.delivered(map.document(0)), 3u) << "what the device took";
  EXPECT_EQ(map.delivered(map.document(1)), 0u);
  EXPECT_EQ(map.origin(1, 6, 6)->last_byte, 2u);
  EXPECT_FALSE(map.origin(2, 0, 0));
  std::ostringstream text;
  ASSERT_TRUE(write_document_map(text, map, "t.calls"));
  EXPECT_NE(text.str().find("# document 1: 3 bytes, 2 calls\n"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("\n1 2 polyline 3 0\n"), std::string::npos) << text.str();
}

// While a call runs, the bytes it has written so far are its own.
TEST(DocumentMap, TheCallThatRunsHoldsTheBytesSinceItBegan) {
  DocumentMap map;
  Driver driver(map, 8);
  driver.call(open_call(1), "12345678", 1);
  map.call_begins(polyline(2), 8);
  driver.write(std::string(20, 'x'));  // two buffers leave
  const std::optional<ByteOrigin> at = map.origin(1, 12, 15);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->first.index, 2u);
  EXPECT_EQ(at->last.index, 2u);
  EXPECT_EQ(at->last.in_document, 2u);
  EXPECT_EQ(at->last.call.tag, 2);
  const std::optional<ByteOrigin> both = map.origin(1, 3, 12);
  ASSERT_TRUE(both);
  EXPECT_EQ(both->first.index, 1u);
  EXPECT_EQ(both->last.index, 2u);
}

// The bytes of an include call, as the driver frames its copy.
std::string included(const std::string& name, const std::string& file, const std::string& before = "") {
  return before + "svobj restore gr gs /svobj save def\r\n0 0 translate\r\nyaxfilebegin\r\n%%BeginFile: " + name +
         "\r\n" + file + "\r\n%%EndFile\r\nyaxfileend\r\nsvobj restore gr gs /svobj save def\r\n";
}

// Where the copy of an include call lies in its bytes, however they leave.
TEST(DocumentMap, AnIncludeCallsCopyIsFoundByItsFrame) {
  const std::string file = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\nnewpath\n";
  // A document of this driver, placed as a drawing: its own frames.
  const std::string nested = "%!PS-Adobe-1.0\r\n" + included("INNER.EPS", file) + "showpage\r\n";
  // The preamble's description of a frame, which the call writes first
  // when it is the page's first drawing.
  const std::string prolog = "%   yaxfilebegin\n%   %%BeginFile: name\n%   <the file>\n%   %%EndFile\n";
  struct Case {
    const char* name;
    std::string copied;
    std::string before;
    std::size_t buffer;
    std::size_t piece;
  };
  const Case cases[] = {
      {"a file", file, "", 1024, 1024},
      {"bytes that leave one at a time", file, "", 1024, 1},
      {"a buffer of 7 bytes", file, "", 7, 3},
      {"after the prolog", file, prolog, 64, 5},
      {"a document of this driver", nested, "", 1024, 1024},
      {"an empty file", "", "", 16, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentMap map;
    Driver driver(map, c.buffer, c.piece);
    driver.call(open_call(1), "%!PS-Adobe-1.0\r\n", 1);
    const std::string bytes = included("E:\\DRAW.EPS", c.copied, c.before);
    driver.call(include_call(2), bytes, 0, IncludedSource{30, true});
    driver.call(close_call(3), "%%EOF\r\n");
    ASSERT_EQ(map.inclusions(), 1u);
    const MappedInclusion inclusion = map.inclusion(0);
    const std::uint64_t start = map.call(1).first;
    const std::uint64_t copy = start + bytes.find("E:\\DRAW.EPS\r\n") + 13;
    EXPECT_EQ(inclusion.call, 1u);
    EXPECT_EQ(inclusion.first, copy);
    EXPECT_EQ(inclusion.end, copy + c.copied.size());
    EXPECT_STREQ(inclusion.name, "E:\\DRAW.EPS");
    EXPECT_EQ(inclusion.file_offset, 30);
    EXPECT_TRUE(inclusion.section);
    if (c.copied.empty()) continue;
    const std::optional<ByteOrigin> at = map.origin(1, copy + 5, copy + 5, driver.delivered());
    ASSERT_TRUE(at);
    EXPECT_TRUE(at->included);
    EXPECT_EQ(at->included_first_offset, 35u);
    EXPECT_EQ(at->included_first_line, 1u);
  }
}

// An include call that copied nothing (its file could not be read) has no
// inclusion, and its bytes name only the call.
TEST(DocumentMap, AnIncludeCallWithoutACopyNamesOnlyTheCall) {
  DocumentMap map;
  Driver driver(map);
  driver.call(open_call(1), "%!PS-Adobe-1.0\r\n", 1);
  driver.call(include_call(2), "");
  driver.call(polyline(3), "1 2 path\r\n");
  driver.call(close_call(4), "%%EOF\r\n");
  EXPECT_EQ(map.inclusions(), 0u);
  const std::optional<ByteOrigin> at = map.origin(1, 17, 17);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->last.call.tag, 3);
  EXPECT_FALSE(at->included);
}

// The line of an included file, whatever its line ends: from the
// document's bytes when the host keeps them, from the recent bytes the
// interpreter was sent when it does not (the copy began blocks before),
// and unknown otherwise.
TEST(DocumentMap, APositionInACopyNamesTheLineOfTheFile) {
  struct Case {
    const char* name;
    std::string file;
  };
  const Case cases[] = {
      {"LF", "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 1 1\n\nnewpath\nyaxnosuchname\n0 0 moveto\n"},
      {"CR LF", "%!PS-Adobe-3.0\r\n%%BoundingBox: 0 0 1 1\r\n\r\nnewpath\r\nyaxnosuchname\r\n0 0\r\n"},
      {"CR", "%!PS-Adobe-3.0\r%%BoundingBox: 0 0 1 1\r\rnewpath\ryaxnosuchname\r0 0\r"},
  };
  // The interpreter may place the error when blocks after it have left.
  for (const Case& c : cases) for (const int late : {0, 1}) {
    SCOPED_TRACE(c.name + std::string(late == 0 ? "" : ", a block late"));
    const std::string header = "%!PS-Adobe-1.0\r\n";
    const std::string bytes = included("BAD.EPS", c.file);
    const std::string whole = header + bytes + "%%EOF\r\n";
    const std::uint64_t name_at = whole.find("yaxnosuchname");
    const std::uint64_t line_end = whole.find_first_of("\r\n", name_at);

    // The interpreter is sent blocks of 32 bytes and stops in the line of
    // the undefined name; the map keeps the last two blocks.
    DocumentMap map;
    map.keep_recent(64);
    Driver driver(map, 32);
    int due = -1;  // blocks to leave before the error is placed
    driver.after_block = [&](std::uint64_t start, std::string_view block) {
      const std::uint64_t end = start + block.size();
      if (name_at >= start && name_at < end) due = late;
      if (due < 0 || due-- > 0) return;
      map.error_before_end(end - name_at, end - std::min<std::uint64_t>(line_end + 1, end));
    };
    driver.call(open_call(1), header, 1);
    driver.call(include_call(43), bytes);
    const std::optional<ByteOrigin> error = map.take_new_error();
    ASSERT_TRUE(error);
    EXPECT_FALSE(map.take_new_error()) << "shown once";
    EXPECT_TRUE(map.last_error()) << "and kept";
    EXPECT_EQ(error->last.call.tag, 43);
    EXPECT_TRUE(error->included);
    EXPECT_EQ(error->included_first_line, 5u);
    EXPECT_EQ(error->included_last_line, 5u);
    EXPECT_EQ(error_trace_line("job.calls", *error),
              "psdrv: the PostScript error arose in the output of job.calls:43 "
              "(include_postscript_file), in line 5 of BAD.EPS");
    driver.call(close_call(44), "%%EOF\r\n");
    ASSERT_EQ(driver.delivered(), whole);

    // From the whole document; a line end belongs to its line.
    EXPECT_EQ(map.origin(1, name_at + 3, name_at + 3, whole)->included_first_line, 5u);
    EXPECT_EQ(map.origin(1, line_end, line_end, whole)->included_first_line, 5u);
    const std::uint64_t next_line = whole.find_first_not_of("\r\n", line_end);
    EXPECT_EQ(map.origin(1, next_line, next_line, whole)->included_first_line, 6u);
    const std::optional<ByteOrigin> lines = map.origin(1, name_at - 3, line_end, whole);
    EXPECT_EQ(lines->included_first_line, 4u);
    EXPECT_EQ(lines->included_last_line, 5u);

    // Without the document's bytes, and no longer among the recent ones
    // (a document followed): the file's byte, not its line.
    driver.call(open_call(45), header, 1);
    driver.call(close_call(46), std::string(64, ' '));
    const std::optional<ByteOrigin> unknown = map.origin(1, name_at, name_at);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->included_first_line, 0u);
    const std::uint64_t in_file = c.file.find("yaxnosuchname");
    EXPECT_EQ(unknown->included_first_offset, in_file);
    EXPECT_EQ(error_trace_line("job.calls", *unknown),
              "psdrv: the PostScript error arose in the output of job.calls:43 "
              "(include_postscript_file), at byte " + std::to_string(in_file) + " of BAD.EPS");
  }
}

// The places an interpreter gives: bytes counted back from the end of
// what was taken, the end of the data.
TEST(DocumentMap, AnErrorIsPlacedCountingBackFromTheEnd) {
  DocumentMap map;
  Driver driver(map, 10);
  driver.call(open_call(1), "0123456789", 1);  // the buffer is full
  driver.call(polyline(2), "abcde");            // the first block leaves: 0 to 9
  map.error_before_end(10, 0);
  std::optional<ByteOrigin> error = map.take_new_error();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->first_byte, 0u);
  EXPECT_EQ(error->last_byte, 9u);
  EXPECT_EQ(error->first.index, 1u);
  EXPECT_EQ(error->last.index, 1u);
  driver.call(polyline(3), "fghijk");  // the second: 10 to 19, of calls 2 and 3
  map.error_before_end(7, 3);
  error = map.take_new_error();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->first_byte, 13u);
  EXPECT_EQ(error->last_byte, 16u);
  EXPECT_EQ(error->first.call.tag, 2);
  EXPECT_EQ(error->last.call.tag, 3);
  EXPECT_EQ(error_trace_line("t.calls", *error),
            "psdrv: the PostScript error arose in the output of t.calls:2-3 (2 calls, polyline "
            "to polyline)");
  map.error_before_end(25, 12);  // a block back: 0 to 7, all before the start
  error = map.take_new_error();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->first_byte, 0u);
  EXPECT_EQ(error->last_byte, 7u);
  driver.call(close_call(4), "END");
  map.error_at_end();
  error = map.take_new_error();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->last_byte, 23u);
  EXPECT_EQ(error->last.call.tag, 4);
  map.clear();
  EXPECT_FALSE(map.last_error());
  EXPECT_EQ(map.calls(), 0u);
}

TEST(DocumentMap, CallNamesAsTheScriptGivesThem) {
  EXPECT_EQ(mapped_call_name(1, 0), "open_workstation");
  EXPECT_EQ(mapped_call_name(5, 30), "include_postscript_file");
  EXPECT_EQ(mapped_call_name(5, 4242), "escape/4242");
  EXPECT_EQ(mapped_call_name(11, 99), "generalized_drawing_primitive/99");
  EXPECT_EQ(mapped_call_name(99, 0), "99");
}

TEST(LineEnds, CountLfCrLfAndCrAlone) {
  struct Case {
    std::string text;
    std::uint64_t line_of_next;  // the line of a byte 'x' after the text
  };
  const Case cases[] = {{"", 1}, {"a", 1}, {"a\n", 2}, {"a\r\n", 2}, {"a\r", 2},
                        {"a\r\r", 3}, {"\n\n\r\n\r", 5}, {"a\n\r", 3}};
  for (const Case& c : cases) {
    LineEnds lines;
    lines.feed(reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size());
    EXPECT_EQ(lines.line_of('x'), c.line_of_next) << c.text;
  }
  LineEnds after_cr;
  after_cr.feed(reinterpret_cast<const std::uint8_t*>("a\r"), 2);
  EXPECT_EQ(after_cr.line_of('\n'), 1u) << "the LF of a CR LF is still the line's";
}

TEST(StreamMatch, FindsItsTextAcrossPiecesAndOverlaps) {
  StreamMatch match("%%EndFile\r\n");
  const std::string text = "%%%EndFile\r\n%%EndFil%%EndFile\r\n";
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (match.feed(static_cast<std::uint8_t>(text[i]))) ends.push_back(i);
  }
  EXPECT_EQ(ends, (std::vector<std::size_t>{11, 30}));
}

// Records move to a file of their own once many are held, and read back
// the same; without a place for that file they stay in memory.
TEST(RecordStore, RecordsMoveToAFileAndReadBack) {
  const char* saved = std::getenv("TMPDIR");
  const std::string restore = saved != nullptr ? saved : "";
  for (const bool writable : {true, false}) {
    SCOPED_TRACE(writable ? "a temporary directory" : "none that can be written");
    const std::filesystem::path dir =
        writable ? std::filesystem::temp_directory_path() : "/proc/psdrv-no-such-directory";
    setenv("TMPDIR", dir.c_str(), 1);
    RecordStore<std::uint64_t, 4> store;
    for (std::uint64_t i = 0; i < 10; ++i) store.push_back(i * 7);
    EXPECT_EQ(store.size(), 10u);
    EXPECT_EQ(store.in_file(), writable ? 8u : 0u);
    for (std::uint64_t i = 0; i < 10; ++i) EXPECT_EQ(store[i], i * 7) << i;
    EXPECT_EQ(store.back(), 63u);
    store.clear();
    EXPECT_TRUE(store.empty());
    store.push_back(5);
    EXPECT_EQ(store[0], 5u);
  }
  if (saved != nullptr) {
    setenv("TMPDIR", restore.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

}  // namespace
}  // namespace psdrv::host
