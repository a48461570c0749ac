/*
 * Puts a document map into words, as one line tracing a stretch of error bytes to the script calls
 * behind it, or as a listing with a line per call. Both take call names from mapped_call_name, so
 * they name a call alike. A call's tag is printed as its script line. The listing walks calls and
 * inclusions in step, which needs the inclusions to be in call order.
 */
#include "map_text.h"

#include <algorithm>

#include "call_names.h"
#include "quoted.h"

namespace psdrv::host {
namespace {

std::string span_text(std::uint64_t first, std::uint64_t last) {
  return first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
}

std::string call_text(const CallAt& call) {
  return mapped_call_name(call.call.opcode, call.call.sub_function);
}

}  // namespace

std::string mapped_call_name(std::int16_t opcode, std::int16_t sub_function) {
  const script::CallName* plain = nullptr;
  // An exact match on the sub-function returns at once; an entry without one is just remembered,
  // since a more specific entry may still follow it in the table.
  for (const script::CallName& entry : script::call_names()) {
    if (entry.opcode != opcode) continue;
    if (!entry.has_sub_function) {
      plain = &entry;
    } else if (entry.sub_function == sub_function) {
      return std::string(entry.name);
    }
  }
  if (plain == nullptr) return std::to_string(opcode);
  if (plain->sub_field.empty()) return std::string(plain->name);
  return std::string(plain->name) + "/" + std::to_string(sub_function);
}

std::string error_trace_line(const std::string& script, const ByteOrigin& origin) {
  std::string line = "psdrv: the PostScript error arose in the output of " + script + ":";
  // A negative tag is raised to 0 before the cast, which would otherwise turn it into a huge line
  // number.
  const auto first_line = static_cast<std::uint64_t>(std::max(origin.first.call.tag, 0));
  const auto last_line = static_cast<std::uint64_t>(std::max(origin.last.call.tag, 0));
  // Tags need not rise with the call index, so the ends are put in order here: tags 43 and 40
  // print as 40-43.
  line += span_text(std::min(first_line, last_line), std::max(first_line, last_line));
  if (origin.first.index == origin.last.index) {
    line += " (" + call_text(origin.last) + ")";
  } else {
    // Both indexes are inclusive, hence the 1 added: calls 6 to 9 are 4 calls.
    line += " (" + std::to_string(origin.last.index - origin.first.index + 1) + " calls, " +
            call_text(origin.first) + " to " + call_text(origin.last) + ")";
  }
  if (origin.included) {
    const std::string file = escaped(origin.included_name);
    const std::string part = origin.included_section ? "the PostScript section of " : "";
    if (origin.included_last_line != 0) {
      line += origin.included_first_line == origin.included_last_line ? ", in line " : ", in lines ";
      line += span_text(origin.included_first_line, origin.included_last_line) + " of " + part + file;
    } else {
      line += origin.included_first_offset == origin.included_last_offset ? ", at byte "
                                                                          : ", at bytes ";
      line += span_text(origin.included_first_offset, origin.included_last_offset) + " of " + file;
    }
  }
  return line;
}

bool write_document_map(std::ostream& out, const DocumentMap& map, const std::string& script) {
  out << "# psdrv: the calls of " << script << " and the bytes of the documents each wrote\n"
      << "# DOCUMENT LINE CALL FIRST COUNT: the document (from 1; 0 none was open), the\n"
      << "# script line, the call, its first byte (from the document's first, 0) and its\n"
      << "# byte count; an include call adds included=FIRST+COUNT, the bytes it copied\n"
      << "# from its file, offset=N, where in the file they began, and file=NAME.\n";
  for (std::uint64_t d = 0; d < map.documents(); ++d) {
    const MappedDocument document = map.document(d);
    out << "# document " << d + 1 << ": " << map.delivered(document) << " bytes, " << document.calls
        << (document.calls == 1 ? " call" : " calls") << '\n';
  }
  std::uint64_t next_inclusion = 0;
  for (std::uint64_t i = 0; i < map.calls(); ++i) {
    const MappedCall call = map.call(i);
    std::uint64_t first = call.first;
    std::uint64_t end = call.first + call.count;
    std::uint64_t size = 0;
    // Document numbers start at 1 and map indexes at 0. Without a valid document, size stays 0 and
    // the range is cut to nothing.
    if (call.document != 0 && call.document <= map.documents()) {
      size = map.delivered(map.document(call.document - 1));
    }
    // Bytes the driver wrote but its device never took (an output that
    // failed) are not the document's.
    first = std::min(first, size);
    // clamp needs its lower bound no higher than its upper, so first is cut beforehand. With first
    // 90 and count 30, a size of 100 prints 90 10 and a size of 80 prints 80 0.
    end = std::clamp(end, first, size);
    out << call.document << ' ' << call.tag << ' '
        << mapped_call_name(call.opcode, call.sub_function) << ' ' << first << ' ' << end - first;
    while (next_inclusion < map.inclusions() && map.inclusion(next_inclusion).call < i) {
      ++next_inclusion;
    }
    if (next_inclusion < map.inclusions() && map.inclusion(next_inclusion).call == i) {
      const MappedInclusion inclusion = map.inclusion(next_inclusion);
      const std::uint64_t copy_first = std::min(inclusion.first, size);
      const std::uint64_t copy_end = std::clamp(inclusion.end, copy_first, size);
      out << " included=" << copy_first << '+' << copy_end - copy_first
          << " offset=" << inclusion.file_offset << " file=" << escaped(inclusion.name);
    }
    out << '\n';
  }
  // Flushing first lets a write failure still held back by buffering show in the stream state that
  // is returned.
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace psdrv::host
