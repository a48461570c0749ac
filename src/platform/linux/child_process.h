// Programs that the host starts: the command that a port's bytes are piped
// into, and Ghostscript for a preview.
//
// A child starts with every signal at its default and none blocked: psdrv
// ignores SIGPIPE, and an ignored signal stays ignored across exec, which
// would change how a pipeline inside the command ends. It holds no
// descriptor of ours but the three it is given.
#pragma once

#include <sys/types.h>

#include <string>

namespace psdrv {

// Starts argv[0] (looked up in PATH when it holds no slash) with in_fd,
// out_fd and err_fd as its standard input, output and error. Returns the
// process id, or -1 when it cannot be started.
pid_t spawn_child(const char* const* argv, int in_fd, int out_fd, int err_fd);

// Starts `command` through /bin/sh -c, reading its standard input from a
// pipe. Its standard output goes to our standard error, so that what a
// spooler says (its job number) never mixes into what psdrv prints on its
// standard output; its standard error is ours. On success returns the
// process id and sets write_fd to the pipe's write end, non-blocking and
// closed on exec; -1 when the pipe or the child cannot be made.
pid_t start_piped_command(const char* command, int& write_fd);

// Waits for a child to end and returns its wait status (EINTR is retried);
// -1 when there is no such child.
int wait_child(pid_t pid);

// True for a normal exit with status 0.
bool child_succeeded(int wait_status);

// What became of a child that did not succeed: "exited with status 3",
// "was killed by signal 9".
std::string describe_child_end(int wait_status);

// The path of an executable `name` in the directories of PATH; empty when
// there is none.
std::string find_in_path(const char* name);

}  // namespace psdrv
