// The host's messages cite what the user wrote, file names and alert texts
// as the script's own messages do (script/quoted_text.h).
#pragma once

#include "quoted_text.h"

namespace psdrv::host {

using script::escaped;
using script::quoted;

}  // namespace psdrv::host
