// psdrv: the command-line host of the PostScript printer driver.
#include <csignal>
#include <iostream>

#include "platform/linux/signal_interrupts.h"
#include "psdrv_command.h"

int main(int argc, char** argv) {
  // A pipe whose reader has gone is an output that cannot be written: the
  // write says so (EPIPE) and the run ends with its own status, instead of
  // the signal killing it with the document still in its buffer.
  std::signal(SIGPIPE, SIG_IGN);
  // Once the calls begin, an interrupt (SIGINT, SIGTERM, SIGHUP) ends the
  // document in order; a second one ends psdrv at once.
  return psdrv::host::run_psdrv(argc, argv, std::cin, std::cout, std::cerr,
                                &psdrv::SignalInterrupts::instance());
}
