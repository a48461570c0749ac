// Writes image files of bit planes: a header of 16-bit words, high byte
// first, then the scan lines as runs. ImageFileWriter writes any run the
// format has, one call each, so that tests can lay out files byte by byte;
// encode_picture chooses the runs for a whole picture.
//
// Runs of a plane line:
//   b with b & 7Fh not 0   solid: b & 7Fh bytes, FFh when bit 7 is set, else 00h
//   00h n <pattern>        the pattern (pattern-length bytes) n times
//   80h n <n bytes>        a bit string
// and before a scan line, 00h 00h FFh c: that line stands for c lines.
#pragma once

#include <cstdint>
#include <vector>

#include "plane_picture.h"

namespace psdrv::encoder {

struct ImageHeader {
  int version = 1;
  int header_words = 8;  // 9 and more carry the grey flag in word 8
  int planes = 1;
  int pattern_length = 1;
  int pixel_width = 1;
  int pixel_height = 1;
  int line_width = 0;
  int lines = 0;
  bool grey = false;  // word 8 bit 0
};

class ImageFileWriter {
 public:
  // The header words; words past 8 are 0, words below header_words are left
  // out (a shorter header than the format needs, for tests).
  void header(const ImageHeader& h);
  // Words and bytes as they stand.
  void word(std::uint16_t w);
  void raw(const std::vector<std::uint8_t>& bytes);

  // Solid bytes, in runs of at most 127.
  void solid(bool black, int bytes);
  // One pattern run: the pattern repeats times (at most 255).
  void pattern(int repeats, const std::vector<std::uint8_t>& pattern);
  // Bit strings of at most 255 bytes each.
  void bits(const std::uint8_t* data, int count);
  void bits(const std::vector<std::uint8_t>& data) { bits(data.data(), static_cast<int>(data.size())); }
  // The next scan line stands for count lines (at most 255).
  void replication(int count);

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

struct EncodeOptions {
  int pattern_length = 1;         // 1 to 255; pattern runs repeat this many bytes
  bool replication = true;        // equal scan lines in a row as one record
  bool patterns = true;           // repeated patterns as pattern runs
  int pixel_width = 1;
  int pixel_height = 1;
};

// The file of a picture: its planes, the grey flag for more than one plane,
// solid runs for 00h and FFh bytes, pattern runs where a pattern repeats, bit
// strings for the rest and replication records for repeated scan lines.
std::vector<std::uint8_t> encode_picture(const PlanePicture& picture, const EncodeOptions& options = {});

// The runs of one plane line.
void encode_plane_line(ImageFileWriter& out, const std::uint8_t* line, int length,
                       const EncodeOptions& options);

}  // namespace psdrv::encoder
