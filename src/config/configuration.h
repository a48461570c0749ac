// The configuration file POSTSCPT.CNF of the driver directory.
#pragma once

namespace psdrv {

// Sets the configured fields to their defaults and reads the configuration
// file over them; may define fonts and read the font information files.
void read_configuration();

}  // namespace psdrv
