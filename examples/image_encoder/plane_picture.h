// A picture as an image file holds it: bit planes of scan lines, a set bit
// black (ink). Pictures come from PBM and PGM files or are drawn in code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace psdrv::encoder {

class PlanePicture {
 public:
  PlanePicture() = default;
  PlanePicture(int width, int height, int planes);

  // One plane from rows of text: '#' (or 'X') black, anything else white.
  static PlanePicture from_rows(const std::vector<std::string>& rows);

  int width() const { return width_; }
  int height() const { return height_; }
  int planes() const { return planes_; }
  // Bytes of one plane line: (width + 7) / 8.
  int line_bytes() const { return (width_ + 7) / 8; }

  bool bit(int plane, int x, int y) const;
  void set_bit(int plane, int x, int y, bool black);
  // Sets the planes of a pixel from a grey level, 0 black to 2^planes - 1
  // white: plane 0 holds the highest bit, every bit inverted.
  void set_grey(int x, int y, unsigned level);
  // The grey level of a pixel, as set_grey takes it.
  unsigned grey(int x, int y) const;

  // The bytes of one plane line, the leftmost pixel in the highest bit.
  const std::uint8_t* line(int plane, int y) const;
  std::uint8_t* line(int plane, int y);

 private:
  std::size_t offset(int plane, int y) const;

  int width_ = 0;
  int height_ = 0;
  int planes_ = 1;
  std::vector<std::uint8_t> bytes_;
};

// A picture of grey samples, 0 black to max_value white, as a PGM holds it;
// a PBM reads as 0 for black and 1 for white, a PPM as the luminance of its
// pixels, and samples of more than 8 bits are scaled to 8 (max_value 255).
struct GreyPicture {
  int width = 0;
  int height = 0;
  int max_value = 1;
  std::vector<int> samples;  // rows from the top
};

// Reads a PBM (P1, P4), PGM (P2, P5) or PPM (P3, P6) file, with samples of
// up to 16 bits; nothing on any fault, with the reason in error.
std::optional<GreyPicture> read_pnm(const std::string& path, std::string& error);
std::optional<GreyPicture> parse_pnm(const std::string& data, std::string& error);

// The grey picture in planes: with 1 plane a sample below half of the
// maximum is black; with more planes each sample becomes the nearest of the
// 2^planes grey levels.
PlanePicture to_planes(const GreyPicture& picture, int planes);

}  // namespace psdrv::encoder
