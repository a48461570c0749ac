#include "raster/image_fixture.h"

#include "core/driver_state.h"

namespace psdrv::test {

std::vector<std::int16_t> image_words(const ImageOptions& options, const std::string& name) {
  std::vector<std::int16_t> words = {options.aspect, options.whole_x, options.whole_y,
                                     options.horizontal, options.vertical};
  for (char c : name) words.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(c)));
  return words;
}

std::vector<std::int16_t> rectangle_points(const Rectangle& r) { return {r.x1, r.y1, r.x2, r.y2}; }

encoder::ImageHeader header_of(int line_width, int lines, int planes, int pattern_length) {
  encoder::ImageHeader h;
  h.planes = planes;
  h.grey = planes > 1;
  h.header_words = h.grey ? 9 : 8;
  h.pattern_length = pattern_length;
  h.line_width = line_width;
  h.lines = lines;
  return h;
}

std::string complemented_hex(const std::uint8_t* data, std::size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    const auto b = static_cast<std::uint8_t>(~data[i]);
    text += kDigits[b >> 4];
    text += kDigits[b & 0x0F];
  }
  return text;
}

std::string fast_lines(const encoder::PlanePicture& picture) {
  std::string text;
  for (int y = 0; y < picture.height(); ++y) {
    text += "0 " + complemented_hex(picture.line(0, y), static_cast<std::size_t>(picture.line_bytes())) +
            "\n";
  }
  return text;
}

void ImageTest::SetUp() { open_document(); }

void ImageTest::put_image(const std::vector<std::uint8_t>& bytes, const char* name) {
  files.add_file(name, bytes);
}

std::string ImageTest::image(const Rectangle& r, const ImageOptions& options, const std::string& name) {
  return written_by(kEscape, image_words(options, name), rectangle_points(r), kBitImage);
}

std::string ImageTest::image_of(const std::vector<std::uint8_t>& bytes, const Rectangle& r,
                                const ImageOptions& options) {
  put_image(bytes);
  return image(r, options);
}

}  // namespace psdrv::test
