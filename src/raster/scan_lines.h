// The scan-line loop that the three image data forms share.
#pragma once

#include <cstdint>

namespace psdrv {

struct ScanLineForm {
  // Writes that the next scan line stands for count scan lines (count >= 1).
  void (*replication)(std::int16_t count);
  // Reads one scan line and writes it; a line that the file no longer holds
  // is written white.
  void (*scan_line)(std::uint16_t a);
};

// Writes scan lines until they stand for img_lines. Once the file has ended,
// one white scan line stands for all the lines still missing.
void put_scan_lines(const ScanLineForm& form, std::uint16_t a);

// The record of the fast and grey forms, "1 m": the scan line that follows
// is used m = count - 1 more times.
void put_hex_form_replication(std::int16_t count);

}  // namespace psdrv
