// The compact form, read by the preamble's decode: per scan line groups of
// two numbers, some followed by hex data on a line of its own.
//   4 c        the scan line that follows counts c times
//   1 k, 0 k   k bytes black, k bytes white
//   3 k        k bytes follow in hex
//   2 k        one pattern follows in hex, to be used k times
// The hex data is complemented, so that in it a 1 bit is white, as image
// takes it. The runs of plane 0 go out as they come; only a run cut at the
// end of the line changes, and a pattern cut inside one of its repeats ends
// in a bit string with the pattern's first bytes.
#include "core/driver_state.h"
#include "raster/image_data.h"
#include "raster/plane_runs.h"
#include "raster/scan_lines.h"
#include "writer/token_writer.h"

namespace psdrv {
namespace {

enum CompactGroup : std::int16_t {
  kGroupWhite = 0,
  kGroupBlack = 1,
  kGroupPattern = 2,
  kGroupBits = 3,
  kGroupReplication = 4,
};

void put_group(CompactGroup group, std::uint16_t count) {
  ps_put_int(group);
  ps_put_int(static_cast<std::int16_t>(count));
}

void put_complemented_hex_line(const std::uint8_t* data, std::uint16_t count) {
  static constexpr std::uint8_t kComplement = 0xFF;
  ps_put_hex_bytes(data, count, kComplement);
  ps_put_char('\n');
}

class CompactRuns final : public PlaneLineWriter {
 public:
  void solid(bool black, std::uint16_t count) override {
    put_group(black ? kGroupBlack : kGroupWhite, count);
  }
  void bytes(const std::uint8_t* data, std::uint16_t count) override {
    put_group(kGroupBits, count);
    put_complemented_hex_line(data, count);
  }
  void pattern(const std::uint8_t* data, std::uint16_t length, std::uint16_t repeats) override {
    put_group(kGroupPattern, repeats);
    put_complemented_hex_line(data, length);
  }
};

void put_replication(std::int16_t count) {
  put_group(kGroupReplication, static_cast<std::uint16_t>(count));
}

void put_scan_line(std::uint16_t a) {
  CompactRuns runs;
  expand_plane_line(a, runs);
}

}  // namespace

void img_put_compact(std::uint16_t a) { put_scan_lines({put_replication, put_scan_line}, a); }

}  // namespace psdrv
