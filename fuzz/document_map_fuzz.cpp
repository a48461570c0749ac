// The document map (host/document_map.h) under any run of calls: the input
// drives a driver's buffer as the host sees it (calls that begin and end,
// open, close and include calls among them, bytes written, the buffer
// leaving in pieces of any size, the host closing a channel), the bytes
// mixing the driver's frames around an included file with any others, and
// asks where stretches of bytes came from and places errors in the last
// block. Beyond the sanitizers it checks that every document's calls follow
// each other without a gap and add up to its size, that documents do not
// overlap, that every copy lies in its document, and that every origin
// names calls that exist.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "document_map.h"

namespace {

using psdrv::host::ByteOrigin;
using psdrv::host::CallMark;
using psdrv::host::DocumentMap;

constexpr std::string_view kPieces[] = {"yaxfilebegin\r\n%%BeginFile: ", "\r\n%%EndFile\r\nyaxfileend\r\n",
                                        "E:\\DRAW.EPS\r\n", "\r\n", "\r", "\n", "%%BeginFile: x\n",
                                        "yaxnosuchname"};
constexpr CallMark kMarks[] = {{1, 1, 0}, {2, 2, 0}, {3, 5, 30}, {4, 6, 0}, {5, 17, 0}, {6, 5, 20}};

void check(bool condition) {
  if (!condition) std::abort();
}

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool more() const { return at_ < size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

class Run {
 public:
  void step(Input& in) {
    switch (in.byte() % 10) {
      case 0: begin(kMarks[in.byte() % std::size(kMarks)], in.byte()); break;
      case 1: write_raw(in); break;
      case 2: write_piece(kPieces[in.byte() % std::size(kPieces)]); break;
      case 3: flush(static_cast<std::size_t>(in.byte() % 64) + 1); break;
      case 4: end(static_cast<std::int16_t>(in.byte() % 2)); break;
      case 5: close_channel(); break;
      case 6: look(in); break;
      case 7: place_error(in); break;
      case 8: map.take_new_error(); break;
      // A ring of the recent bytes smaller than a block, or a few blocks.
      case 9: map.keep_recent(static_cast<std::size_t>(in.byte() % 128) + 1); break;
    }
  }

  void finish() {
    end(1);
    close_channel();
    for (std::uint64_t d = 0; d < map.documents(); ++d) {
      const psdrv::host::MappedDocument document = map.document(d);
      check(document.base + document.size <= taken);
      if (d + 1 < map.documents()) check(document.base + document.size <= map.document(d + 1).base);
      std::uint64_t next = 0;
      for (std::uint64_t i = document.first_call; i < document.first_call + document.calls; ++i) {
        const psdrv::host::MappedCall call = map.call(i);
        check(call.document == d + 1);
        check(call.first == next);
        next += call.count;
      }
      check(next == document.size);
    }
    for (std::uint64_t i = 0; i < map.inclusions(); ++i) {
      const psdrv::host::MappedInclusion inclusion = map.inclusion(i);
      check(inclusion.call < map.calls());
      const psdrv::host::MappedCall call = map.call(inclusion.call);
      check(call.first <= inclusion.first && inclusion.first <= inclusion.end);
      check(inclusion.end <= call.first + call.count);
    }
  }

  DocumentMap map;

 private:
  void begin(const CallMark& mark, std::uint8_t result_choice) {
    if (running) end(static_cast<std::int16_t>(result_choice % 2));
    map.call_begins(mark, held.size());
    running = true;
    closing = mark.opcode == 2;
  }
  void end(std::int16_t result) {
    if (!running) return;
    // The close delivers everything; an open that fails wrote nothing.
    if (closing) flush(4096);
    map.call_ends(result, held.size(), {static_cast<std::int64_t>(result) * 30, result == 1});
    running = false;
  }
  void close_channel() {
    if (running) return;
    flush(4096);
    map.document_closed();
  }
  void write_raw(Input& in) {
    const std::size_t n = in.byte() % 32;
    for (std::size_t i = 0; i < n; ++i) put(static_cast<char>(in.byte()));
  }
  void write_piece(std::string_view piece) {
    for (const char c : piece) put(c);
  }
  // The driver writes only inside a call.
  void put(char c) {
    if (!running) return;
    if (held.size() == kBuffer) flush(kBuffer);
    held += c;
  }
  void flush(std::size_t piece) {
    for (std::size_t at = 0; at < held.size(); at += piece) {
      const std::string_view part = std::string_view(held).substr(at, piece);
      map.take(reinterpret_cast<const std::uint8_t*>(part.data()), part.size());
      taken += part.size();
    }
    held.clear();
  }
  void look(Input& in) {
    const std::uint32_t document = in.byte() % 4;
    const std::uint64_t first = in.byte();
    const std::uint64_t last = first + in.byte();
    const std::optional<ByteOrigin> origin = map.origin(document, first, last);
    if (!origin) return;
    check(origin->first.index >= 1 && origin->first.index <= origin->last.index);
    check(origin->last.index <= map.calls() + 1);
    check(origin->first_byte <= origin->last_byte);
    if (origin->included) {
      check(origin->included_first_offset <= origin->included_last_offset);
      check(origin->included_first_line <= origin->included_last_line);
    }
  }
  void place_error(Input& in) {
    switch (in.byte() % 3) {
      case 0: map.error_before_end(in.byte(), in.byte()); break;
      case 1: map.error_before_end(std::uint64_t{in.byte()} << 8 | in.byte(), 0); break;
      default: map.error_at_end(); break;
    }
  }

  static constexpr std::size_t kBuffer = 48;
  std::string held;
  std::uint64_t taken = 0;
  bool running = false;
  bool closing = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  Run run;
  for (int steps = 0; in.more() && steps < 4096; ++steps) run.step(in);
  run.finish();
  return 0;
}
