// A write to a pipe or FIFO whose reader has gone raises SIGPIPE, which ends
// the process unless the process ignores it. psdrv ignores it for itself, but
// a library must not change what its host does with a signal. While a call
// of the C interface runs, SIGPIPE is therefore held back in the calling
// thread: the write fails with EPIPE, which the driver reports as the output
// failure it is, and a SIGPIPE raised meanwhile is taken off again before the
// thread's signal mask goes back to the host's.
#pragma once

#include <signal.h>

namespace psdrv::api {

class SigpipeHold {
 public:
  SigpipeHold();
  ~SigpipeHold();
  SigpipeHold(const SigpipeHold&) = delete;
  SigpipeHold& operator=(const SigpipeHold&) = delete;

 private:
  sigset_t host_mask_;
  // A SIGPIPE that was pending before the call is the host's, and stays.
  bool host_had_one_pending_ = false;
};

}  // namespace psdrv::api
