// Programs that the host starts: the command that a port's bytes are piped
// into, Ghostscript for a preview, and the worker that runs the resident
// interpreter's jobs.
//
// A child starts with every signal at its default and none blocked: psdrv
// ignores SIGPIPE, and an ignored signal stays ignored across exec, which
// would change how a pipeline inside the command ends. It holds no
// descriptor of ours but the three it is given.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace psdrv {

struct ChildOptions {
  // A process group of its own, led by the child: an interrupt typed at the
  // terminal reaches psdrv alone, which then ends the child's work in
  // order, and end_child_group() ends the child with everything it started.
  bool own_group = false;
  // The environment, "NAME=VALUE" entries ending with a null; null: ours.
  const char* const* environment = nullptr;
};

// Starts argv[0] (looked up in PATH when it holds no slash) with in_fd,
// out_fd and err_fd as its standard input, output and error. Returns the
// process id, or -1 when it cannot be started.
pid_t spawn_child(const char* const* argv, int in_fd, int out_fd, int err_fd,
                  const ChildOptions& options = {});

// A command that reads its standard input from a pipe.
struct PipedCommand {
  pid_t pid = -1;
  int write_fd = -1;   // the pipe's write end: non-blocking, closed on exec
  // Our own copy of the pipe's read end, never read: what the command
  // leaves in the pipe stays countable after it has ended (bytes_unread).
  // While it is held, writes to a command that has gone fill the pipe
  // instead of failing with EPIPE.
  int unread_fd = -1;
};

// Starts `command` through /bin/sh -c in a process group of its own,
// reading its standard input from a pipe. Its standard output goes to our
// standard error, so that what a spooler says (its job number) never mixes
// into what psdrv prints on its standard output; its standard error is
// ours. False when the pipe or the child cannot be made.
bool start_piped_command(const char* command, PipedCommand& started);

// The bytes that wait in a pipe, written and never read; -1 when it cannot
// be told.
int bytes_unread(int pipe_fd);

// Waits for a child to end and returns its wait status (EINTR is retried);
// -1 when there is no such child.
int wait_child(pid_t pid);

// Without waiting: true, with its wait status, when the child has ended
// (it is then gone: its status cannot be asked again).
bool child_ended(pid_t pid, int& status);

// Waits for a child to end, for at most limit_ms milliseconds (-1: without
// a limit), and also stops waiting as soon as `stop` (when given) answers
// true; asked every few milliseconds. True, with the wait status, when the
// child ended.
bool wait_child_for(pid_t pid, int limit_ms, const std::function<bool()>& stop, int& status);

// Ends a child that leads a process group of its own, and everything in its
// group: SIGTERM, a second to end, then SIGKILL. Returns the child's wait
// status.
int end_child_group(pid_t pid);

// True for a normal exit with status 0.
bool child_succeeded(int wait_status);

// What became of a child that did not succeed: "exited with status 3",
// "was killed by signal 9".
std::string describe_child_end(int wait_status);

// The path of an executable `name` in the directories of PATH; empty when
// there is none.
std::string find_in_path(const char* name);

}  // namespace psdrv
