#include "core/driver_header.h"

namespace psdrv {

DriverHeader driver_header = {
    {0xEB, 0x63}, {'z', 'y', 'x', 'g'}, kDefaultPortIndex, "POSTSCRIPT", "POSTSCRIPT"};

}  // namespace psdrv
