// The resident interpreter that psdrv and the C API put behind port type 3
// unless told otherwise: Ghostscript writing PDF pages to this file, as
// Ghostscript takes its name.
#pragma once

namespace psdrv::host {

inline constexpr char kDefaultInterpreterDevice[] = "pdfwrite";
inline constexpr char kDefaultInterpreterOutput[] = "PSDRV.PDF";

}  // namespace psdrv::host
