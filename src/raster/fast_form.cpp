// The fast form, read by the preamble's fstimg: per scan line optionally
// "1 m" (the line that follows is used m more times), then "0" and the line
// complemented in hex, so that a 1 bit is white as image takes it, ended by a
// single line feed. The runs are written as they are expanded, so no line
// buffer limits the width of an image.
#include "core/driver_state.h"
#include "raster/image_data.h"
#include "raster/plane_runs.h"
#include "raster/scan_lines.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

class ComplementedHex final : public PlaneLineWriter {
 public:
  void solid(bool black, std::uint16_t count) override {
    // A black byte FFh is written 00, a white one ff.
    ps_put_hex_run(black ? 0x00 : 0xFF, count);
  }
  void bytes(const std::uint8_t* data, std::uint16_t count) override {
    ps_put_hex_bytes(data, count, kComplement);
  }
  void pattern(const std::uint8_t* data, std::uint16_t length, std::uint16_t repeats) override {
    if (length == 1) {
      ps_put_hex_run(static_cast<std::uint8_t>(~data[0]), repeats);
      return;
    }
    for (std::uint16_t r = 0; r < repeats; ++r) bytes(data, length);
  }

 private:
  static constexpr std::uint8_t kComplement = 0xFF;
};

void put_scan_line(std::uint16_t a) {
  ps_put_int(0);
  ComplementedHex hex;
  expand_plane_line(a, hex);
  ps_put_char('\n');
}

}  // namespace

void img_put_fast(std::uint16_t a) { put_scan_lines({put_hex_form_replication, put_scan_line}, a); }

}  // namespace psdrv
