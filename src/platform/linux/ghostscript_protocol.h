// What the Ghostscript backend and its worker say to each other.
//
// Each job of the resident interpreter runs in a worker process of its own
// (psdrv-interpreter), which holds the job's Ghostscript instance: a job
// that runs longer than the host allows, or that the user interrupts, is
// ended by ending its process, which no call into Ghostscript's library
// could do. The worker is started as
//
//     psdrv-interpreter DEVICE OUTPUT_FILE [RUNNING_FILE]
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

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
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
//
// Positions count the job's block data from its first byte, over all its
// blocks: `ran` is where the blocks answered so far end. The worker hands
// Ghostscript its blocks a line at a time (up to and with its line end), so
// that it knows in which line an error arose: bytes `error_from` to
// `error_to` (not included); both 0 when the reply is no error of a block.
struct ReplyHeader {
  std::uint32_t answered = 0;
  std::int32_t code = 0;
  std::int32_t exit_code = 0;
  std::uint32_t ended = 0;
  std::uint32_t text_length = 0;
  std::uint32_t text_dropped = 0;
  std::uint64_t ran = 0;
  std::uint64_t error_from = 0;
  std::uint64_t error_to = 0;
};

// Where the worker runs: the line it has handed Ghostscript, from..to (not
// included) as the replies count positions, in a file of the job's
// temporary directory that the host makes and names as the worker's third
// argument, and both map. `to` is written first, so that a worker ended
// between the two writes leaves a stretch that holds the line. The host
// reads it for a job that it ends from outside (the time limit), when no
// reply can say where Ghostscript was. A document could write the file
// too (it lies in the job's directory): what it holds only places the
// error trace, within the job's data.
struct Running {
  std::uint64_t from = 0;
  std::uint64_t to = 0;
};

// A block holds at most a send request's count; the blocks run in one call
// at most this much (more than the channel holds); the host hands over at
// most kMaxAhead bytes of blocks that have not been answered, so that the
// bytes of an error are among the last it sent; a reply's text at most this
// much.
inline constexpr std::uint32_t kMaxBlock = 0xFFFF;
inline constexpr std::uint32_t kMaxRun = 512 * 1024;
inline constexpr std::uint32_t kMaxAhead = 1024 * 1024;
inline constexpr std::uint32_t kMaxReplyText = 128 * 1024;

// Both ends move whole headers and data over their socket: false when the
// other end has gone. A send never raises SIGPIPE, which would end a host
// whose worker died (the library changes no signal's handling).
inline bool send_whole(int fd, const void* data, std::size_t length) {
  const auto* at = static_cast<const char*>(data);
  while (length > 0) {
    const ssize_t n = ::send(fd, at, length, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

inline bool read_whole(int fd, void* data, std::size_t length) {
  auto* at = static_cast<char*>(data);
  while (length > 0) {
    const ssize_t n = ::read(fd, at, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace psdrv::ghostscript_protocol
