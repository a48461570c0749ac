// The resident interpreter that psdrv and the C API put behind port type 3
// unless told otherwise: Ghostscript writing PDF pages to this file, as
// Ghostscript takes its name, and ending a job that keeps it busy for more
// than two minutes. Ghostscript makes a page of a document like the
// driver's in milliseconds: a job that works for minutes is one that loops
// for ever, as a printer's job timeout assumes.
#pragma once

namespace psdrv::host {

inline constexpr char kDefaultInterpreterDevice[] = "pdfwrite";
inline constexpr char kDefaultInterpreterOutput[] = "PSDRV.PDF";
inline constexpr int kDefaultInterpreterTimeout = 120;  // seconds; 0: no limit
inline constexpr int kMaxInterpreterTimeout = 1000000;

}  // namespace psdrv::host
