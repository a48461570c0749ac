// psdrv: the command-line host of the PostScript printer driver.
#include <iostream>

#include "psdrv_command.h"

int main(int argc, char** argv) {
  return psdrv::host::run_psdrv(argc, argv, std::cin, std::cout, std::cerr);
}
