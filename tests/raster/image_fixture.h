// What the image tests share: the words of an escape 23 call, image files
// made with the encoder, and the fixture of an open document on simulated
// files into which image files are put.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image_file_writer.h"
#include "plane_picture.h"
#include "support/document_fixture.h"

namespace psdrv::test {

inline constexpr std::int16_t kEscape = 5;
inline constexpr std::int16_t kBitImage = 23;
inline constexpr std::int16_t kBitImageValues = 32;
inline constexpr const char* kImageFile = "C:\\PIC.IMG";

// The options of escape 23: int_in[0] to int_in[4].
struct ImageOptions {
  std::int16_t aspect = 0;
  std::int16_t whole_x = 0;
  std::int16_t whole_y = 0;
  std::int16_t horizontal = 0;  // 0 left, 1 centre, 2 right
  std::int16_t vertical = 0;    // 0 top, 1 middle, 2 bottom
};

struct Rectangle {
  std::int16_t x1, y1, x2, y2;
};

std::vector<std::int16_t> image_words(const ImageOptions& options, const std::string& name);
std::vector<std::int16_t> rectangle_points(const Rectangle& r);

// The header of an image of these sizes, as the encoder writes it.
encoder::ImageHeader header_of(int line_width, int lines, int planes = 1, int pattern_length = 1);

// Bytes in lower-case hex, complemented as the fast and compact forms write
// them.
std::string complemented_hex(const std::uint8_t* data, std::size_t count);
// The fast form of a picture's scan lines, one "0 <hex>\n" per line.
std::string fast_lines(const encoder::PlanePicture& picture);

class ImageTest : public DocumentTest {
 protected:
  void SetUp() override;

  void put_image(const std::vector<std::uint8_t>& bytes, const char* name = kImageFile);
  // What escape 23 wrote for the image file name in this rectangle.
  std::string image(const Rectangle& r, const ImageOptions& options = {},
                    const std::string& name = kImageFile);
  // The same with an image file of these bytes.
  std::string image_of(const std::vector<std::uint8_t>& bytes, const Rectangle& r,
                       const ImageOptions& options = {});
};

}  // namespace psdrv::test
