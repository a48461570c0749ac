#include "image_file_writer.h"

#include <algorithm>
#include <cstring>

namespace psdrv::encoder {
namespace {

constexpr int kLongestSolid = 127;
constexpr int kLongestCount = 255;

bool is_solid(std::uint8_t b) { return b == 0x00 || b == 0xFF; }

// How many times the pattern at line[at] repeats from there, at most 255.
int pattern_repeats(const std::uint8_t* line, int length, int at, int pattern_length) {
  int repeats = 1;
  while (repeats < kLongestCount && at + (repeats + 1) * pattern_length <= length &&
         std::memcmp(line + at, line + at + repeats * pattern_length,
                     static_cast<std::size_t>(pattern_length)) == 0) {
    ++repeats;
  }
  return repeats;
}

// A pattern run pays off from two repeats of a pattern that is not one
// solid byte over and over.
bool pattern_starts(const std::uint8_t* line, int length, int at, const EncodeOptions& options) {
  const int p = options.pattern_length;
  if (!options.patterns || p < 1 || at + 2 * p > length) return false;
  if (std::all_of(line + at, line + at + p, [&](std::uint8_t b) { return b == line[at] && is_solid(b); })) {
    return false;
  }
  return pattern_repeats(line, length, at, p) >= 2;
}

bool lines_equal(const PlanePicture& picture, int y0, int y1) {
  for (int p = 0; p < picture.planes(); ++p) {
    if (std::memcmp(picture.line(p, y0), picture.line(p, y1),
                    static_cast<std::size_t>(picture.line_bytes())) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

void ImageFileWriter::word(std::uint16_t w) {
  bytes_.push_back(static_cast<std::uint8_t>(w >> 8));
  bytes_.push_back(static_cast<std::uint8_t>(w & 0xFF));
}

void ImageFileWriter::raw(const std::vector<std::uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void ImageFileWriter::header(const ImageHeader& h) {
  const int fields[] = {h.version,     h.header_words, h.planes,     h.pattern_length, h.pixel_width,
                        h.pixel_height, h.line_width,  h.lines,      h.grey ? 1 : 0};
  for (int i = 0; i < h.header_words; ++i) {
    word(static_cast<std::uint16_t>(i < static_cast<int>(std::size(fields)) ? fields[i] : 0));
  }
}

void ImageFileWriter::solid(bool black, int bytes) {
  while (bytes > 0) {
    const int run = std::min(bytes, kLongestSolid);
    bytes_.push_back(static_cast<std::uint8_t>((black ? 0x80 : 0x00) | run));
    bytes -= run;
  }
}

void ImageFileWriter::pattern(int repeats, const std::vector<std::uint8_t>& pattern) {
  bytes_.push_back(0x00);
  bytes_.push_back(static_cast<std::uint8_t>(repeats));
  raw(pattern);
}

void ImageFileWriter::bits(const std::uint8_t* data, int count) {
  while (count > 0) {
    const int run = std::min(count, kLongestCount);
    bytes_.push_back(0x80);
    bytes_.push_back(static_cast<std::uint8_t>(run));
    bytes_.insert(bytes_.end(), data, data + run);
    data += run;
    count -= run;
  }
}

void ImageFileWriter::replication(int count) {
  raw({0x00, 0x00, 0xFF, static_cast<std::uint8_t>(count)});
}

void encode_plane_line(ImageFileWriter& out, const std::uint8_t* line, int length,
                       const EncodeOptions& options) {
  int at = 0;
  while (at < length) {
    if (is_solid(line[at])) {
      int end = at + 1;
      while (end < length && line[end] == line[at]) ++end;
      out.solid(line[at] == 0xFF, end - at);
      at = end;
    } else if (pattern_starts(line, length, at, options)) {
      const int repeats = pattern_repeats(line, length, at, options.pattern_length);
      out.pattern(repeats, std::vector<std::uint8_t>(line + at, line + at + options.pattern_length));
      at += repeats * options.pattern_length;
    } else {
      int end = at + 1;
      while (end < length && end - at < kLongestCount && !is_solid(line[end]) &&
             !pattern_starts(line, length, end, options)) {
        ++end;
      }
      out.bits(line + at, end - at);
      at = end;
    }
  }
}

std::vector<std::uint8_t> encode_picture(const PlanePicture& picture, const EncodeOptions& options) {
  ImageFileWriter out;
  ImageHeader h;
  h.planes = picture.planes();
  h.grey = picture.planes() > 1;
  h.header_words = h.grey ? 9 : 8;
  h.pattern_length = options.pattern_length;
  h.pixel_width = options.pixel_width;
  h.pixel_height = options.pixel_height;
  h.line_width = picture.width();
  h.lines = picture.height();
  out.header(h);
  for (int y = 0; y < picture.height();) {
    int same = 1;
    while (options.replication && same < kLongestCount && y + same < picture.height() &&
           lines_equal(picture, y, y + same)) {
      ++same;
    }
    if (same > 1) out.replication(same);
    for (int p = 0; p < picture.planes(); ++p) {
      encode_plane_line(out, picture.line(p, y), picture.line_bytes(), options);
    }
    y += same;
  }
  return out.bytes();
}

}  // namespace psdrv::encoder
