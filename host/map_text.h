// The document map as psdrv shows it: the line that traces an
// interpreter's error back to the calls of the script, and the text of
// --map.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "document_map.h"

namespace psdrv::host {

// The name of a call as the script may give it (include_postscript_file);
// an escape or primitive without a name of its own as escape/N or
// primitive/N, and an opcode without a name as its number.
std::string mapped_call_name(std::int16_t opcode, std::int16_t sub_function);

// The line, without its line end, that says where in the script the
// bytes of an error came from, the calls' tags being the script's lines:
//   psdrv: the PostScript error arose in the output of job.calls:43
//   (include_postscript_file), in line 5 of BAD.EPS
// and over several calls "job.calls:40-43 (4 calls, polyline to
// include_postscript_file)". script is shown as it is (escaped already);
// the file's name is escaped.
std::string error_trace_line(const std::string& script, const ByteOrigin& origin);

// The text of --map: a head of comment lines, then a line per call since
// the load, "DOCUMENT LINE CALL FIRST COUNT", and for the bytes an include
// call copied from its file "included=FIRST+COUNT offset=N file=NAME" after
// them. Ranges are cut to what each document's device took. Returns
// whether the stream took it all.
bool write_document_map(std::ostream& out, const DocumentMap& map, const std::string& script);

}  // namespace psdrv::host
