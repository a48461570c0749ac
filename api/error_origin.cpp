/*
 * Flattens a document-map origin into the plain C struct a host reads, where the optional
 * inclusion becomes sentinel values instead of a flag.
 */
#include "error_origin.h"

#include <algorithm>
#include <cstring>

namespace psdrv::api {

static_assert(sizeof(psdrv_error_origin::included_file) == sizeof(host::MappedInclusion::name),
              "psdrv.h holds the longest name an include call takes");

void fill_error_origin(const host::ByteOrigin& from, psdrv_error_origin& to) {
  const auto count = [](std::uint64_t n) { return static_cast<std::int64_t>(n); };
  // Clears whatever the host's struct held, so an origin without an inclusion leaves an empty name
  // and line numbers of 0.
  to = psdrv_error_origin{};
  to.first_call = count(from.first.index);
  to.last_call = count(from.last.index);
  to.first_call_in_document = count(from.first.in_document);
  to.last_call_in_document = count(from.last.in_document);
  to.document = from.document;
  to.first_byte = count(from.first_byte);
  to.last_byte = count(from.last_byte);
  // Offset 0 can be a real first byte, so -1 stands for no included file.
  to.included_first_byte = -1;
  to.included_last_byte = -1;
  if (!from.included) return;
  // One byte stays free because memcpy adds no NUL; the cleared struct supplies it.
  const std::size_t length = std::min(from.included_name.size(), sizeof to.included_file - 1);
  std::memcpy(to.included_file, from.included_name.data(), length);
  to.included_first_byte = count(from.included_first_offset);
  to.included_last_byte = count(from.included_last_offset);
  to.included_first_line = count(from.included_first_line);
  to.included_last_line = count(from.included_last_line);
}

}  // namespace psdrv::api
