/*
 * Keeps track of which call produced which bytes of the output stream, so that a stretch of bytes,
 * such as the place of an error, can be traced back to its calls and to the lines of an included
 * file. call_begins and call_ends bracket each call and give it a range, while take receives the
 * bytes themselves. Stream positions count from the last clear, and taken_ is the number of bytes
 * received; the ranges of calls and inclusions count from the base of their document instead. An
 * include call has a pending frame from its beginning until its last byte is taken, and then
 * becomes an entry of inclusions_. origin joins all this for a query, and the error methods turn
 * stream positions into such a query.
 */
#include "document_map.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/call_arrays.h"
#include "core/escape_dispatch.h"

namespace psdrv::host {
namespace {

constexpr std::int16_t kOpcodeEscape = 5;

bool is_include_call(const CallMark& mark) {
  return mark.opcode == kOpcodeEscape && mark.sub_function == kEscIncludeFile;
}

bool is_include_call(const MappedCall& call) {
  return call.opcode == kOpcodeEscape && call.sub_function == kEscIncludeFile;
}

// a - b, or 0 when b is the larger: a position before a document's start
// (bytes that never arrived) is its start.
std::uint64_t minus(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

}  // namespace

// The ring's memory and its capacity stay. Its old bytes no longer count as held, because taken_
// is back at 0.
void DocumentMap::clear() {
  calls_.clear();
  documents_.clear();
  inclusions_.clear();
  taken_ = 0;
  open_.reset();
  running_.reset();
  last_end_ = 0;
  frames_.clear();
  recent_start_ = 0;
  recent_blocks_.clear();
  last_error_.reset();
  error_new_ = false;
}

void DocumentMap::take(const std::uint8_t* data, std::size_t count) {
  if (data == nullptr || count == 0) return;
  // The order matters: keep_block must see the frames as they were before this block, and both it
  // and feed_frames need taken_ as the block's first position. finish_frames needs the new taken_
  // to see which frames are complete.
  keep_block(data, count);
  feed_frames(taken_, data, count);
  taken_ += count;
  finish_frames();
}

void DocumentMap::keep_recent(std::size_t bytes) {
  // The size serves as a modulus, so it must not be 0. A new size drops the bytes held, and
  // keep_block makes the ring anew when the next block comes.
  bytes = std::max<std::size_t>(bytes, 1);
  if (bytes == recent_capacity_) return;
  recent_capacity_ = bytes;
  recent_.clear();
  recent_blocks_.clear();
}

// The block is kept, with the line ends of the copies it continues, for an
// error the interpreter finds in it.
void DocumentMap::keep_block(const std::uint8_t* data, std::size_t count) {
  if (recent_.size() != recent_capacity_) {
    recent_.assign(recent_capacity_, 0);
    // Nothing before this position is in the new ring, and recent_first must not claim otherwise.
    recent_start_ = taken_;
  }
  RecentBlock block;
  block.start = taken_;
  // The last pending frame with a copy wins. Its line state covers the copy only up to this block,
  // so a line can later be counted from the block's start.
  for (const PendingFrame& pending : frames_) {
    if (pending.frame.copy_found()) {
      block.frame_call = pending.call;
      block.lines_before = pending.frame.copy_lines();
    }
  }
  const std::size_t size = recent_.size();
  // The byte at stream position p lives at p % size. Of a block larger than the ring only the tail
  // is written, and a block that crosses the ring's end is written in two parts: with size 8 and
  // taken_ 6, five bytes go to 6-7 and then 0-2.
  const std::size_t skip = count > size ? count - size : 0;
  for (std::size_t done = skip; done < count;) {
    const std::size_t at = static_cast<std::size_t>((taken_ + done) % size);
    const std::size_t n = std::min(count - done, size - at);
    std::memcpy(recent_.data() + at, data + done, n);
    done += n;
  }
  recent_blocks_.push_back(block);
  // The first position still held once this block is in. A block that starts earlier is dropped
  // even if its tail is held, since counting lines from it needs its first byte.
  const std::uint64_t first = std::max(recent_start_, taken_ + count - std::min<std::uint64_t>(taken_ + count, size));
  while (!recent_blocks_.empty() &&
         (recent_blocks_.front().start < first || recent_blocks_.size() > kMaxRecentBlocks)) {
    recent_blocks_.pop_front();
  }
}

std::uint64_t DocumentMap::recent_first() const {
  return std::max(recent_start_, taken_ - std::min<std::uint64_t>(taken_, recent_.size()));
}

void DocumentMap::feed_recent(LineEnds& lines, std::uint64_t from, std::uint64_t to) const {
  const std::size_t size = recent_.size();
  while (from < to) {
    const std::size_t at = static_cast<std::size_t>(from % size);
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(to - from, size - at));
    lines.feed(recent_.data() + at, n);
    from += n;
  }
}

void DocumentMap::feed_frames(std::uint64_t at, const std::uint8_t* data, std::size_t count) {
  const std::uint64_t end = at + count;
  for (PendingFrame& pending : frames_) {
    // Cuts the block to the frame's own bytes. With base 1000, a frame start of 200 and 300 bytes
    // arriving at 1100, the frame gets the last 200 bytes, fed as document position 200. Without
    // an end the call is still running, and the rest of the block is its own.
    const std::uint64_t from = std::max(at, pending.base + pending.frame.start());
    const std::uint64_t to = pending.end ? std::min(end, *pending.end) : end;
    if (from >= to) continue;
    pending.frame.feed(from - pending.base, data + (from - at), static_cast<std::size_t>(to - from));
  }
}

// A frame whose bytes have all been taken becomes an inclusion of the map
// (when the call copied anything).
void DocumentMap::finish_frames() {
  // Frames are in call order, so looking at the front is enough, and inclusions_ stays sorted by
  // call for the search in inclusion_of. Both take and call_ends come here, as either the bytes or
  // the call's end may arrive last.
  while (!frames_.empty() && frames_.front().end && *frames_.front().end <= taken_) {
    const PendingFrame& done = frames_.front();
    if (done.frame.copy_found()) {
      MappedInclusion inclusion;
      inclusion.call = done.call;
      inclusion.first = done.frame.copy_first();
      // A copy whose end was not seen reaches to the end of its call.
      inclusion.end = done.frame.copy_end().value_or(*done.end - done.base);
      inclusion.file_offset = done.source.offset;
      inclusion.section = done.source.section;
      const std::string& name = done.frame.name();
      // A name too long for the fixed array is cut, with one byte left for the terminator.
      std::memcpy(inclusion.name, name.data(), std::min(name.size(), sizeof inclusion.name - 1));
      inclusions_.push_back(inclusion);
    }
    frames_.pop_front();
  }
}

void DocumentMap::call_begins(const CallMark& mark, std::uint64_t pending) {
  const std::uint64_t at = position(pending);
  if (mark.opcode == kOpcodeOpenWorkstation) {
    // The driver delivers a document still open before it opens the next.
    if (open_) end_document(at);
    open_ = OpenDocument{static_cast<std::uint32_t>(documents_.size() + 1), {}};
    open_->record.first_call = calls_.size();
    open_->record.base = at;
    last_end_ = 0;
  }
  running_ = RunningCall{mark, at};
  if (open_ && is_include_call(mark)) {
    // calls_.size() is the index this call gets when call_ends appends it. The frame has to exist
    // now, because take may bring the call's bytes while it still runs.
    frames_.push_back(
        PendingFrame{calls_.size(), open_->record.base, std::nullopt, {}, IncludedFrame(minus(at, open_->record.base))});
  }
}

void DocumentMap::call_ends(std::int16_t result, std::uint64_t pending,
                            const IncludedSource& source) {
  if (!running_) return;
  const CallMark mark = running_->mark;
  MappedCall call;
  call.tag = mark.tag;
  call.opcode = mark.opcode;
  call.sub_function = mark.sub_function;
  const bool failed_open = mark.opcode == kOpcodeOpenWorkstation && result != 1;
  if (open_ && !failed_open) {
    const std::uint64_t base = open_->record.base;
    call.document = open_->number;
    // Starting no earlier than last_end_ keeps the ranges in ascending order without overlap,
    // which the search in call_at relies on. The end is held at or above the start, so the count
    // cannot wrap below 0.
    call.first = std::max(minus(running_->start, base), last_end_);
    const std::uint64_t end = std::max(minus(position(pending), base), call.first);
    call.count = end - call.first;
    last_end_ = end;
    ++open_->record.calls;
    // Compared before the call is appended, while calls_.size() is still its index.
    if (!frames_.empty() && frames_.back().call == calls_.size()) {
      frames_.back().end = base + end;
      frames_.back().source = source;
    }
  }
  // A failed open leaves no document.
  if (failed_open) open_.reset();
  calls_.push_back(call);
  running_.reset();
  // After the count of calls went up, so that the record stored for the document includes the
  // close itself.
  if (mark.opcode == kOpcodeCloseWorkstation && open_) end_document(position(pending));
  finish_frames();
}

void DocumentMap::document_closed() {
  // Does nothing while a call runs, since call_ends still needs the open document to give that
  // call its range.
  if (open_ && !running_) end_document(taken_);
}

void DocumentMap::end_document(std::uint64_t stream_end) {
  MappedDocument record = open_->record;
  record.size = std::max(minus(stream_end, record.base), last_end_);
  documents_.push_back(record);
  open_.reset();
  last_end_ = 0;
}

std::uint64_t DocumentMap::delivered(const MappedDocument& document) const {
  // Fewer bytes may have arrived than the calls wrote: size 500 at base 1000 with taken_ 1300
  // gives 300.
  return std::min(document.size, minus(taken_, document.base));
}

bool DocumentMap::document_at(std::uint64_t at, std::uint32_t& number, std::uint64_t& base) const {
  if (open_ && at >= open_->record.base) {
    number = open_->number;
    base = open_->record.base;
    return true;
  }
  // The last document that begins at or before the byte.
  std::uint64_t low = 0;
  std::uint64_t high = documents_.size();
  // low ends as the count of documents that begin at or before the byte, which is also the 1-based
  // number of the last of them. Bases 0, 400 and 900 with byte 500 give 2.
  while (low < high) {
    const std::uint64_t middle = low + (high - low) / 2;
    if (documents_[middle].base <= at) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == 0) return false;
  const MappedDocument record = documents_[low - 1];
  if (at >= record.base + delivered(record)) return false;
  number = static_cast<std::uint32_t>(low);
  base = record.base;
  return true;
}

CallAt DocumentMap::call_at(std::uint32_t document, const MappedDocument& record,
                            std::uint64_t byte, std::uint64_t running_first) const {
  CallAt at;
  // The call that runs holds every byte from where it began.
  if (running_ && open_ && open_->number == document && byte >= running_first) {
    at.index = calls_.size() + 1;
    at.in_document = record.calls + 1;
    at.call.tag = running_->mark.tag;
    at.call.opcode = running_->mark.opcode;
    at.call.sub_function = running_->mark.sub_function;
    at.call.document = document;
    at.call.first = running_first;
    at.call.count = 0;
    return at;
  }
  // The last call whose first byte is at or before the byte: the calls'
  // ranges follow each other without a gap, so it holds the byte.
  std::uint64_t low = record.first_call;
  std::uint64_t high = record.first_call + record.calls;
  // Calls that wrote nothing share their first byte with the next one, and taking the last match
  // skips them: for firsts 0, 40, 40, 90 and byte 50 the third call is found.
  while (low < high) {
    const std::uint64_t middle = low + (high - low) / 2;
    if (calls_[middle].first <= byte) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  const std::uint64_t index = low > record.first_call ? low - 1 : record.first_call;
  at.index = index + 1;
  at.in_document = index - record.first_call + 1;
  at.call = calls_[index];
  return at;
}

std::optional<MappedInclusion> DocumentMap::inclusion_of(std::uint64_t call) const {
  // The pending frames come first, as their copies are not in inclusions_ yet. Here call is an
  // index from 0, unlike CallAt::index.
  for (const PendingFrame& pending : frames_) {
    if (pending.call != call || !pending.frame.copy_found()) continue;
    MappedInclusion inclusion;
    inclusion.call = call;
    inclusion.first = pending.frame.copy_first();
    // A copy whose end has not been seen runs on.
    inclusion.end = pending.frame.copy_end().value_or(UINT64_MAX);
    if (pending.end && !pending.frame.copy_end()) inclusion.end = *pending.end - pending.base;
    inclusion.file_offset = pending.source.offset;
    inclusion.section = pending.source.section;
    const std::string& name = pending.frame.name();
    std::memcpy(inclusion.name, name.data(), std::min(name.size(), sizeof inclusion.name - 1));
    return inclusion;
  }
  std::uint64_t low = 0;
  std::uint64_t high = inclusions_.size();
  while (low < high) {
    const std::uint64_t middle = low + (high - low) / 2;
    if (inclusions_[middle].call < call) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low < inclusions_.size() && inclusions_[low].call == call) return inclusions_[low];
  return std::nullopt;
}

std::uint64_t DocumentMap::included_line(const MappedInclusion& inclusion, std::uint64_t base,
                                         std::uint64_t byte, std::string_view bytes) const {
  // Counts line ends from the start of the copy to the byte. A result of 0 means the line cannot
  // be told.
  LineEnds lines;
  if (byte < bytes.size()) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    lines.feed(data + inclusion.first, static_cast<std::size_t>(byte - inclusion.first));
    return lines.line_of(data[byte]);
  }
  // Without the document, the recent bytes may hold the byte, and the line
  // ends of the copy before the block it came in are known.
  const std::uint64_t at = base + byte;
  if (recent_.empty() || at >= taken_ || at < recent_first()) return 0;
  const std::uint64_t copy_at = base + inclusion.first;
  std::uint64_t from = copy_at;
  // The copy's start has left the ring, so counting resumes at the block that brought the byte.
  // For a copy from 3000, a ring from 5000 and byte 5600 in a block from 5500, lines_before covers
  // 3000-5499 and only 5500-5599 are fed. A block noted for another call's copy is no help.
  if (copy_at < recent_first()) {
    const auto after = std::upper_bound(recent_blocks_.begin(), recent_blocks_.end(), at,
                                        [](std::uint64_t p, const RecentBlock& b) { return p < b.start; });
    if (after == recent_blocks_.begin()) return 0;
    const RecentBlock& block = *std::prev(after);
    if (block.frame_call != inclusion.call) return 0;
    lines = block.lines_before;
    from = block.start;
  }
  feed_recent(lines, from, at);
  return lines.line_of(recent_[static_cast<std::size_t>(at % recent_.size())]);
}

std::optional<ByteOrigin> DocumentMap::origin(std::uint32_t document, std::uint64_t first,
                                              std::uint64_t last, std::string_view bytes) const {
  if (document == 0) return std::nullopt;
  MappedDocument record;
  std::uint64_t size = 0;
  std::uint64_t running_first = 0;
  if (open_ && open_->number == document) {
    record = open_->record;
    size = minus(taken_, record.base);
    // The same start that call_ends will give the call, so answers agree before and after it ends.
    if (running_) running_first = std::max(minus(running_->start, record.base), last_end_);
  } else if (document <= documents_.size()) {
    record = documents_[document - 1];
    size = delivered(record);
  } else {
    return std::nullopt;
  }
  if (size == 0 || (record.calls == 0 && !running_)) return std::nullopt;
  // Clamped to the bytes that have arrived, with first never past last.
  last = std::min(last, size - 1);
  first = std::min(first, last);

  ByteOrigin origin;
  origin.document = document;
  origin.first_byte = first;
  origin.last_byte = last;
  origin.first = call_at(document, record, first, running_first);
  origin.last = call_at(document, record, last, running_first);
  // When both ends lie in include calls, the one with the last byte is used.
  const CallAt* include = is_include_call(origin.last.call)    ? &origin.last
                          : is_include_call(origin.first.call) ? &origin.first
                                                               : nullptr;
  if (include == nullptr) return origin;
  const std::optional<MappedInclusion> inclusion = inclusion_of(include->index - 1);
  if (!inclusion || inclusion->end <= inclusion->first) return origin;
  // The stretch's bytes that the copy holds.
  const std::uint64_t from = std::max(first, inclusion->first);
  const std::uint64_t to = std::min(last, inclusion->end - 1);
  if (from > to) return origin;
  // A negative offset counts as 0. With offset 128, a copy from byte 300 and from at 350, the
  // place in the file is 178.
  const auto file_start = static_cast<std::uint64_t>(std::max<std::int64_t>(inclusion->file_offset, 0));
  origin.included = true;
  origin.included_name = inclusion->name;
  origin.included_section = inclusion->section;
  origin.included_first_offset = file_start + (from - inclusion->first);
  origin.included_last_offset = file_start + (to - inclusion->first);
  origin.included_first_line = included_line(*inclusion, record.base, from, bytes);
  origin.included_last_line = included_line(*inclusion, record.base, to, bytes);
  // The lines are given as a pair: if either is unknown, both become 0.
  if (origin.included_first_line == 0) origin.included_last_line = 0;
  if (origin.included_last_line == 0) origin.included_first_line = 0;
  return origin;
}

void DocumentMap::note_error(std::uint64_t stream_first, std::uint64_t stream_last) {
  std::uint32_t number = 0;
  std::uint64_t base = 0;
  // The last byte decides the document, and a first byte before its base moves up to its start. If
  // no document holds the byte, the earlier error stays as it was.
  if (!document_at(stream_last, number, base)) return;
  last_error_ = origin(number, minus(stream_first, base), stream_last - base);
  error_new_ = last_error_.has_value();
}

void DocumentMap::error_before_end(std::uint64_t from_end, std::uint64_t to_end) {
  // Both distances count back from the last byte taken: with taken_ 1000, 50 and 10 mean bytes 950
  // to 989. An empty stretch falls back to the last byte.
  from_end = std::min(from_end, taken_);
  if (to_end >= from_end) return error_at_end();
  note_error(taken_ - from_end, taken_ - to_end - 1);
}

void DocumentMap::error_at_end() {
  // Without any byte, taken_ - 1 would wrap around.
  if (taken_ == 0) return;
  note_error(taken_ - 1, taken_ - 1);
}

std::optional<ByteOrigin> DocumentMap::take_new_error() {
  if (!error_new_) return std::nullopt;
  // Each error is handed out once; last_error_ itself is kept.
  error_new_ = false;
  return last_error_;
}

}  // namespace psdrv::host
