#include "platform/linux/signal_interrupts.h"

#include <signal.h>

#include <csignal>

namespace psdrv {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t first_signal = 0;

void on_signal(int number) {
  if (first_signal == 0) {
    first_signal = number;
    return;
  }
  // The second request: the default action, at once. The signal is blocked
  // while its handler runs, so it is taken as soon as the handler returns.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(number, &fallback, nullptr);
  raise(number);
}

}  // namespace

SignalInterrupts& SignalInterrupts::instance() {
  static SignalInterrupts interrupts;
  return interrupts;
}

void SignalInterrupts::take_over() {
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  // Any of the three is held back while the handler of another runs.
  for (const int number : kSignals) sigaddset(&action.sa_mask, number);
  action.sa_flags = 0;
  for (const int number : kSignals) sigaction(number, &action, nullptr);
}

bool SignalInterrupts::requested() { return first_signal != 0; }

int SignalInterrupts::signal_number() const { return first_signal; }

}  // namespace psdrv
