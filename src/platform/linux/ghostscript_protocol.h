// What the Ghostscript backend and its worker say to each other.
//
// Each job of the resident interpreter runs in a worker process of its own
// (psdrv-interpreter), which holds the job's Ghostscript instance: a job
// that runs longer than the host allows, or that the user interrupts, is
// ended by ending its process, which no call into Ghostscript's library
// could do. The worker is started as
//
//     psdrv-interpreter DEVICE OUTPUT_FILE
//
// with the requests on its standard input and the replies on its standard
// output, in a process group of its own, with TMPDIR a directory of the
// job's own. Its first reply, before any request, tells how the instance
// started. The host sends its blocks as they come, without waiting for the
// replies: the worker runs the blocks that have arrived by the time it
// reads in one call of Ghostscript and answers them with one reply, which
// says how many requests it answers; the end request has a reply of its
// own. After the end of the job (the end request, an error, a quit) it
// exits, leaving unread what the host sent after.
#pragma once

#include <cstdint>

namespace psdrv::ghostscript_protocol {

// A request: its kind, then `length` bytes of data (blocks only).
enum class Request : std::uint8_t {
  kBlock = 'B',  // run these bytes of the job
  kEnd = 'E',    // the job's data is complete: finish it
};
struct RequestHeader {
  Request kind = Request::kBlock;
  std::uint8_t unused[3] = {};
  std::uint32_t length = 0;
};

// A reply: how many requests it answers (the start counts as one),
// Ghostscript's return code for them (for the start, 0 or the code that
// stopped it; for the end, the code of the end of the input), the code of
// gsapi_exit when the instance has been ended (0 while it runs), whether it
// has been ended, then `text_length` bytes of what Ghostscript wrote
// meanwhile, of which `text_dropped` more bytes were left out.
struct ReplyHeader {
  std::uint32_t answered = 0;
  std::int32_t code = 0;
  std::int32_t exit_code = 0;
  std::uint32_t ended = 0;
  std::uint32_t text_length = 0;
  std::uint32_t text_dropped = 0;
};

// A block holds at most a send request's count; the blocks run in one call
// at most this much (more than the channel holds); a reply's text at most
// this much.
inline constexpr std::uint32_t kMaxBlock = 0xFFFF;
inline constexpr std::uint32_t kMaxRun = 512 * 1024;
inline constexpr std::uint32_t kMaxReplyText = 128 * 1024;

}  // namespace psdrv::ghostscript_protocol
