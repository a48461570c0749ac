#include "sigpipe_hold.h"

#include <pthread.h>

#include <ctime>

namespace psdrv::api {
namespace {

sigset_t sigpipe_only() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  return set;
}

bool sigpipe_pending() {
  sigset_t pending;
  sigemptyset(&pending);
  return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

}  // namespace

SigpipeHold::SigpipeHold() {
  host_had_one_pending_ = sigpipe_pending();
  const sigset_t pipe = sigpipe_only();
  pthread_sigmask(SIG_BLOCK, &pipe, &host_mask_);
}

SigpipeHold::~SigpipeHold() {
  if (!host_had_one_pending_ && sigpipe_pending()) {
    const sigset_t pipe = sigpipe_only();
    const timespec no_wait{};
    sigtimedwait(&pipe, nullptr, &no_wait);
  }
  pthread_sigmask(SIG_SETMASK, &host_mask_, nullptr);
}

}  // namespace psdrv::api
