#include "plane_picture.h"

#include <cctype>
#include <fstream>
#include <iterator>

namespace psdrv::encoder {

PlanePicture::PlanePicture(int width, int height, int planes)
    : width_(width), height_(height), planes_(planes),
      bytes_(static_cast<std::size_t>(planes) * static_cast<std::size_t>(height) *
                 static_cast<std::size_t>((width + 7) / 8),
             0) {}

PlanePicture PlanePicture::from_rows(const std::vector<std::string>& rows) {
  int width = 0;
  for (const std::string& row : rows) width = std::max(width, static_cast<int>(row.size()));
  PlanePicture picture(width, static_cast<int>(rows.size()), 1);
  for (int y = 0; y < picture.height(); ++y) {
    const std::string& row = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < static_cast<int>(row.size()); ++x) {
      const char c = row[static_cast<std::size_t>(x)];
      picture.set_bit(0, x, y, c == '#' || c == 'X');
    }
  }
  return picture;
}

std::size_t PlanePicture::offset(int plane, int y) const {
  return (static_cast<std::size_t>(y) * static_cast<std::size_t>(planes_) +
          static_cast<std::size_t>(plane)) *
         static_cast<std::size_t>(line_bytes());
}

bool PlanePicture::bit(int plane, int x, int y) const {
  return (bytes_[offset(plane, y) + static_cast<std::size_t>(x / 8)] & (0x80 >> (x % 8))) != 0;
}

void PlanePicture::set_bit(int plane, int x, int y, bool black) {
  std::uint8_t& b = bytes_[offset(plane, y) + static_cast<std::size_t>(x / 8)];
  const auto mask = static_cast<std::uint8_t>(0x80 >> (x % 8));
  b = static_cast<std::uint8_t>(black ? (b | mask) : (b & ~mask));
}

void PlanePicture::set_grey(int x, int y, unsigned level) {
  for (int p = 0; p < planes_; ++p) {
    const bool level_bit = ((level >> (planes_ - 1 - p)) & 1) != 0;
    set_bit(p, x, y, !level_bit);
  }
}

unsigned PlanePicture::grey(int x, int y) const {
  unsigned level = 0;
  for (int p = 0; p < planes_; ++p) level = 2 * level + (bit(p, x, y) ? 0 : 1);
  return level;
}

const std::uint8_t* PlanePicture::line(int plane, int y) const { return &bytes_[offset(plane, y)]; }

std::uint8_t* PlanePicture::line(int plane, int y) { return &bytes_[offset(plane, y)]; }

namespace {

struct PnmScanner {
  const std::string& data;
  std::size_t pos = 0;

  void skip_space_and_comments() {
    for (;;) {
      while (pos < data.size() && std::isspace(static_cast<unsigned char>(data[pos]))) ++pos;
      if (pos < data.size() && data[pos] == '#') {
        while (pos < data.size() && data[pos] != '\n') ++pos;
        continue;
      }
      return;
    }
  }
  bool number(int& value) {
    skip_space_and_comments();
    const std::size_t start = pos;
    long v = 0;
    while (pos < data.size() && std::isdigit(static_cast<unsigned char>(data[pos])) && v < 1000000) {
      v = v * 10 + (data[pos] - '0');
      ++pos;
    }
    value = static_cast<int>(v);
    return pos > start;
  }
  // One PBM digit of the plain form, with or without blanks between.
  bool bit_digit(int& value) {
    skip_space_and_comments();
    if (pos >= data.size() || (data[pos] != '0' && data[pos] != '1')) return false;
    value = data[pos++] - '0';
    return true;
  }
};

constexpr int kLargestSide = 32767;
constexpr int kLargestSample = 65535;

}  // namespace

std::optional<GreyPicture> parse_pnm(const std::string& data, std::string& error) {
  if (data.size() < 2 || data[0] != 'P' || data[1] < '1' || data[1] > '6') {
    error = "not a PBM, PGM or PPM file (P1 to P6)";
    return std::nullopt;
  }
  const char kind = data[1];
  const bool bitmap = kind == '1' || kind == '4';
  const bool plain = kind <= '3';
  const std::size_t channels = kind == '3' || kind == '6' ? 3 : 1;
  PnmScanner in{data, 2};
  GreyPicture picture;
  int max_value = 1;
  if (!in.number(picture.width) || !in.number(picture.height) ||
      (!bitmap && !in.number(max_value))) {
    error = "incomplete header";
    return std::nullopt;
  }
  if (picture.width < 1 || picture.height < 1 || picture.width > kLargestSide ||
      picture.height > kLargestSide || max_value < 1 || max_value > kLargestSample) {
    error = "sizes out of range (1 to 32767 pixels, samples of 1 to 16 bits)";
    return std::nullopt;
  }
  // Samples of more than 8 bits are scaled to 8.
  picture.max_value = max_value > 255 ? 255 : max_value;
  const auto eight_bits = [max_value](long v) {
    return max_value > 255 ? static_cast<int>((v * 255 + max_value / 2) / max_value)
                           : static_cast<int>(v);
  };
  // A colour pixel is taken by its luminance.
  const auto grey_of = [](const long (&rgb)[3]) {
    return (299 * rgb[0] + 587 * rgb[1] + 114 * rgb[2] + 500) / 1000;
  };
  const std::size_t count =
      static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  picture.samples.reserve(count);
  if (plain) {
    for (std::size_t i = 0; i < count; ++i) {
      long rgb[3] = {0, 0, 0};
      for (std::size_t c = 0; c < channels; ++c) {
        int v = 0;
        if (!(bitmap ? in.bit_digit(v) : in.number(v)) || v > max_value) {
          error = "missing or bad sample";
          return std::nullopt;
        }
        rgb[c] = v;
      }
      // PBM: 1 is black.
      if (bitmap) {
        picture.samples.push_back(1 - static_cast<int>(rgb[0]));
      } else {
        picture.samples.push_back(eight_bits(channels == 3 ? grey_of(rgb) : rgb[0]));
      }
    }
    return picture;
  }
  ++in.pos;  // the single blank before the raw samples
  const std::size_t sample_bytes = max_value > 255 ? 2 : 1;
  const std::size_t row_bytes = bitmap ? static_cast<std::size_t>((picture.width + 7) / 8)
                                       : static_cast<std::size_t>(picture.width) * channels *
                                             sample_bytes;
  if (data.size() < in.pos + row_bytes * static_cast<std::size_t>(picture.height)) {
    error = "the samples end early";
    return std::nullopt;
  }
  for (int y = 0; y < picture.height; ++y) {
    std::size_t at = in.pos + static_cast<std::size_t>(y) * row_bytes;
    for (int x = 0; x < picture.width; ++x) {
      if (bitmap) {
        const auto byte = static_cast<unsigned char>(data[at + static_cast<std::size_t>(x / 8)]);
        picture.samples.push_back(((byte >> (7 - x % 8)) & 1) != 0 ? 0 : 1);
        continue;
      }
      long rgb[3] = {0, 0, 0};
      for (std::size_t c = 0; c < channels; ++c) {
        long v = static_cast<unsigned char>(data[at++]);
        // Two bytes a sample, the more significant first.
        if (sample_bytes == 2) v = v * 256 + static_cast<unsigned char>(data[at++]);
        if (v > max_value) {
          error = "a sample above the maximum";
          return std::nullopt;
        }
        rgb[c] = v;
      }
      picture.samples.push_back(eight_bits(channels == 3 ? grey_of(rgb) : rgb[0]));
    }
  }
  return picture;
}

std::optional<GreyPicture> read_pnm(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return std::nullopt;
  }
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return parse_pnm(data, error);
}

PlanePicture to_planes(const GreyPicture& picture, int planes) {
  PlanePicture out(picture.width, picture.height, planes);
  const unsigned top = (1u << planes) - 1;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const int v = picture.samples[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                                    static_cast<std::size_t>(x)];
      if (planes == 1) {
        out.set_bit(0, x, y, 2 * v < picture.max_value);
      } else {
        const unsigned level =
            (static_cast<unsigned>(v) * top * 2 + static_cast<unsigned>(picture.max_value)) /
            (2 * static_cast<unsigned>(picture.max_value));
        out.set_grey(x, y, level);
      }
    }
  }
  return out;
}

}  // namespace psdrv::encoder
