// Encapsulated drawings made at test time by independent producers, for the
// tests of included files. Both draw the same page: 200 x 100 points, black
// all over but for a white square hole 10 to 60 points from its left and top
// edges, and both give it the bounding box 0 0 200 100.
#pragma once

#include <filesystem>
#include <string>

namespace psdrv::test {

enum class EpsProducer { kCairo, kEps2write };

const char* producer_name(EpsProducer producer);

// Writes the drawing to path. Returns "" on success, otherwise why the
// producer could not make it (not installed, failed).
std::string make_eps(EpsProducer producer, const std::filesystem::path& path);

// The hole, in points from the drawing's upper left corner.
inline constexpr double kHoleLeft = 10;
inline constexpr double kHoleRight = 60;
inline constexpr double kHoleTop = 10;
inline constexpr double kHoleBottom = 60;
inline constexpr double kDrawingWidth = 200;
inline constexpr double kDrawingHeight = 100;

// The file with its first "%%BoundingBox:" line saying box instead.
std::string with_bounding_box(const std::string& file, const std::string& box);

std::string read_binary(const std::filesystem::path& path);
void write_binary(const std::filesystem::path& path, const std::string& contents);

}  // namespace psdrv::test
