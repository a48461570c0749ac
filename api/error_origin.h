// psdrv_last_error_origin's answer: the document map's origin of the
// interpreter's last error (host/document_map.h) in the terms of psdrv.h.
#pragma once

#include <psdrv/psdrv.h>

#include "document_map.h"

namespace psdrv::api {

void fill_error_origin(const host::ByteOrigin& from, psdrv_error_origin& to);

}  // namespace psdrv::api
