/*
 * Turns the image data into written scan lines, letting one line stand for several where a
 * replication record or the data's end allows.
 */
#include "raster/scan_lines.h"

#include "core/driver_state.h"
#include "raster/image_reader.h"
#include "writer/token_writer.h"

namespace psdrv {

void put_scan_lines(const ScanLineForm& form, std::uint16_t a) {
  const std::int32_t lines = state.img_lines;
  std::int32_t done = 0;
  while (done < lines) {
    const int start = img_scan_line_start();
    std::int32_t stands_for = 1;
    if (start == kScanLineDataEnded) {
      // With 100 lines and 97 done, one line of count 3 ends the loop; a single missing line needs
      // no record.
      stands_for = lines - done;
      if (stands_for > 1) form.replication(static_cast<std::int16_t>(stands_for));
    } else if (start != kScanLinePlain) {
      stands_for = start;
      form.replication(static_cast<std::int16_t>(stands_for));
    }
    form.scan_line(a);
    done += stands_for;
  }
}

void put_hex_form_replication(std::int16_t count) {
  ps_put_int(1);
  ps_put_int(static_cast<std::int16_t>(count - 1));
}

}  // namespace psdrv
