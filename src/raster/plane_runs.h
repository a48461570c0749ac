// The runs of one plane line, handed to a writer piece by piece. A plane line
// covers exactly a bytes: a run that reaches past its end is cut there (the
// bytes of a cut bit string are still read, so the next run starts where the
// file has it), and a line that the file leaves incomplete is completed with
// white. Each writer therefore receives exactly a bytes per plane line.
#pragma once

#include <cstdint>

namespace psdrv {

// Receives the pieces of a plane line, in order, in the file's own sense of
// the bits (a set bit is black).
class PlaneLineWriter {
 public:
  // count bytes, all FFh when black, all 00h when not.
  virtual void solid(bool black, std::uint16_t count) = 0;
  // count bytes as they stand.
  virtual void bytes(const std::uint8_t* data, std::uint16_t count) = 0;
  // The pattern of length bytes, repeated repeats times (both at least 1).
  virtual void pattern(const std::uint8_t* data, std::uint16_t length, std::uint16_t repeats) = 0;

 protected:
  ~PlaneLineWriter() = default;
};

// Reads the runs of one plane line of a bytes and hands them to writer.
// Runs that cover nothing (a bit string or pattern run of count 0, a pattern
// of length 0) are read and dropped.
void expand_plane_line(std::uint16_t a, PlaneLineWriter& writer);

}  // namespace psdrv
