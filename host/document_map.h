// The map of a run's documents: for every call the driver was handed, the
// bytes of its document that the call wrote, so that a position where an
// interpreter stopped names the call that wrote it.
//
// The map stands beside the output chain and changes no byte. It learns a
// document's bytes as its device takes them (the tap, document_tap.h) and
// the calls' bounds from the host, which tells it when each call begins and
// ends and how many bytes the driver then still holds in its buffer: a
// call's bytes run from where the document stood when it began to where it
// stood when it ended. So the prolog belongs to the call that made the
// driver write it, a call that writes nothing has an empty range, and the
// bytes copied from an included file belong to the include call; those are
// found in the call's own bytes by the driver's frame around them
// (included_frame.h), and the map knows the file's name and where in it the
// copy began, so that a position in them names the file's line.
//
// Positions count from a document's first byte as its device took it: a
// document appended to an existing file starts at 0; a document printed
// through the resident interpreter is the blocks the interpreter was sent
// (without the end-of-job bytes the link drops). Documents count from 1 in
// the order they were opened (a failed open makes none); calls count from
// 1 from the load and from their document's open.
//
// Memory is bounded: the records of calls, documents and included files go
// to a file of their own once there are many (record_store.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/limits.h"
#include "included_frame.h"
#include "record_store.h"

namespace psdrv::host {

// What the host tells of a call as it begins.
struct CallMark {
  std::int32_t tag = 0;        // the host's own mark: psdrv's script line
  std::int16_t opcode = 0;     // control[0]
  std::int16_t sub_function = 0;  // control[5]
};

// One call of the map.
struct MappedCall {
  std::uint64_t first = 0;     // its first byte in its document
  std::uint64_t count = 0;     // the bytes it wrote
  std::uint32_t document = 0;  // its document, from 1; 0: none was open
  std::int32_t tag = 0;
  std::int16_t opcode = 0;
  std::int16_t sub_function = 0;
};

// One document of the map.
struct MappedDocument {
  std::uint64_t first_call = 0;  // the index of its open among the calls, from 0
  std::uint64_t calls = 0;
  std::uint64_t size = 0;        // the bytes its device took
  std::uint64_t base = 0;        // where it begins among all bytes taken since the load
};

// The bytes of one include call that came from its file.
struct MappedInclusion {
  std::uint64_t call = 0;         // the include call's index among the calls, from 0
  std::uint64_t first = 0;        // the copy's first byte in the document
  std::uint64_t end = 0;          // the byte after its last
  std::int64_t file_offset = 0;   // where in the file the copy began
  bool section = false;           // the file's PostScript section (a binary header gave it)
  char name[kIncludeNameSize] = {};  // the file's name as the call gave it
};

// What an include call tells once it has ended, from the driver's state:
// where in its file the copied part began.
struct IncludedSource {
  std::int64_t offset = 0;
  bool section = false;
};

// A call, as the map names it.
struct CallAt {
  std::uint64_t index = 0;        // from the load, from 1
  std::uint64_t in_document = 0;  // from its document's open, from 1
  MappedCall call;
};

// Where a stretch of a document's bytes came from.
struct ByteOrigin {
  std::uint32_t document = 0;
  std::uint64_t first_byte = 0;  // the stretch, in the document
  std::uint64_t last_byte = 0;
  CallAt first;                  // the calls that wrote its first and its last byte
  CallAt last;
  // When the stretch holds bytes that an include call (the last call of
  // the stretch, or else its first) copied from its file: those bytes, as
  // bytes and lines of the file.
  bool included = false;
  std::string included_name;
  bool included_section = false;   // the lines count from its PostScript section
  std::uint64_t included_first_offset = 0;  // bytes of the file
  std::uint64_t included_last_offset = 0;
  std::uint64_t included_first_line = 0;    // lines, from 1; 0 when unknown
  std::uint64_t included_last_line = 0;
};

class DocumentMap {
 public:
  DocumentMap() = default;
  DocumentMap(const DocumentMap&) = delete;
  DocumentMap& operator=(const DocumentMap&) = delete;

  // Forgets everything: the driver has been loaded afresh.
  void clear();

  // Bytes a device took, in the order they left the driver.
  void take(const std::uint8_t* data, std::size_t count);
  // How many of the last bytes taken are kept for the file line of an error
  // in them, when the host keeps no document: an interpreter that runs
  // behind the driver may place an error that far back (by default, one
  // block's worth). A change forgets the bytes kept so far.
  void keep_recent(std::size_t bytes);

  // A call begins, with `pending` bytes still in the driver's buffer.
  void call_begins(const CallMark& mark, std::uint64_t pending);
  // It has ended with this result; `pending` bytes are in the buffer now.
  // An include call tells where in its file the copy began.
  void call_ends(std::int16_t result, std::uint64_t pending, const IncludedSource& source = {});
  // The host closed the open document's channel itself (no close call came).
  void document_closed();

  // The calls and documents so far; a document still open is not among
  // the documents yet, and a call that runs not among the calls.
  std::uint64_t calls() const { return calls_.size(); }
  MappedCall call(std::uint64_t index) const { return calls_[index]; }
  std::uint64_t documents() const { return documents_.size(); }
  MappedDocument document(std::uint64_t index) const { return documents_[index]; }
  std::uint64_t inclusions() const { return inclusions_.size(); }
  MappedInclusion inclusion(std::uint64_t index) const { return inclusions_[index]; }
  // The bytes of a document that its device took: its size, unless an
  // output failure lost its last bytes (no byte leaves the driver after
  // one, so only the last document can lose any).
  std::uint64_t delivered(const MappedDocument& document) const;

  // Where bytes first to last of a document came from, its own bytes given
  // when the host keeps them (for the line of an included file); empty when
  // the document has no such bytes. The document may be the one still open.
  std::optional<ByteOrigin> origin(std::uint32_t document, std::uint64_t first,
                                   std::uint64_t last, std::string_view bytes = {}) const;

  // The interpreter stopped with an error in the bytes that begin
  // `from_end` bytes before the end of what the devices have taken and end
  // `to_end` bytes before it, or at the end of the data it was sent; the
  // map finds where those bytes came from now, while the calls that wrote
  // them are known.
  void error_before_end(std::uint64_t from_end, std::uint64_t to_end);
  void error_at_end();
  // The origin of the last error since the load, to be shown once (empty
  // when it has been taken, or none came), and kept for a later question.
  std::optional<ByteOrigin> take_new_error();
  const std::optional<ByteOrigin>& last_error() const { return last_error_; }

 private:
  struct OpenDocument {
    std::uint32_t number = 0;
    MappedDocument record;
  };
  struct RunningCall {
    CallMark mark;
    std::uint64_t start = 0;  // its first byte, among all bytes taken since the load
  };
  // The frame of an include call whose bytes have not all been taken.
  struct PendingFrame {
    std::uint64_t call = 0;
    std::uint64_t base = 0;  // its document's base
    std::optional<std::uint64_t> end;  // the byte after its last, among all; empty while it runs
    IncludedSource source;
    IncludedFrame frame;
  };
  // A block among the recent bytes: where it began among all bytes taken,
  // the frame whose copy ran into it, and the copy's line ends before it.
  struct RecentBlock {
    std::uint64_t start = 0;
    std::optional<std::uint64_t> frame_call;
    LineEnds lines_before;
  };

  std::uint64_t position(std::uint64_t pending) const { return taken_ + pending; }
  void end_document(std::uint64_t stream_end);
  void finish_frames();
  void feed_frames(std::uint64_t at, const std::uint8_t* data, std::size_t count);
  void note_error(std::uint64_t stream_first, std::uint64_t stream_last);
  void keep_block(const std::uint8_t* data, std::size_t count);
  // The first byte of the recent ones, among all taken.
  std::uint64_t recent_first() const;
  void feed_recent(LineEnds& lines, std::uint64_t from, std::uint64_t to) const;
  // The document that holds byte `at` among all bytes taken, with its base;
  // false when none does.
  bool document_at(std::uint64_t at, std::uint32_t& number, std::uint64_t& base) const;
  CallAt call_at(std::uint32_t document, const MappedDocument& record, std::uint64_t byte,
                 std::uint64_t running_first) const;
  // The inclusion of an include call, also one whose bytes are still coming.
  std::optional<MappedInclusion> inclusion_of(std::uint64_t call) const;
  std::uint64_t included_line(const MappedInclusion& inclusion, std::uint64_t base,
                              std::uint64_t byte, std::string_view bytes) const;

  RecordStore<MappedCall> calls_;
  RecordStore<MappedDocument> documents_;
  RecordStore<MappedInclusion> inclusions_;
  std::uint64_t taken_ = 0;  // bytes taken since the load
  // The document open, also while its open call runs (it is dropped when
  // the open fails).
  std::optional<OpenDocument> open_;
  std::optional<RunningCall> running_;
  std::uint64_t last_end_ = 0;  // where the open document's last call ended, in it
  std::deque<PendingFrame> frames_;
  // The recent bytes, a ring (byte p of all taken at p % its size), and
  // the blocks they came in, at most kMaxRecentBlocks.
  static constexpr std::size_t kMaxRecentBlocks = 8192;
  std::size_t recent_capacity_ = 64 * 1024;
  std::vector<std::uint8_t> recent_;
  std::uint64_t recent_start_ = 0;  // where the ring began to be filled
  std::deque<RecentBlock> recent_blocks_;
  std::optional<ByteOrigin> last_error_;
  bool error_new_ = false;
};

}  // namespace psdrv::host
